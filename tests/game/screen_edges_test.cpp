// A screen taller than the canvas (a tall phone on the page): what lies apart on the 960-tall
// canvas still lies apart on a taller one, on the main screen and on every panel, so nothing the
// layout keeps to the top is run over by what stays centred or keeps to the bottom edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/keys.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "support/game_harness.h"

namespace {

using platform::GameObject;
using platform::Rect;

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(ScreenEdges, WhatLiesApartStaysApartOnATallCanvas) {
  testing_support::GameHarness game(testing_support::SavedKeys([](platform::PreferencesStore& p) {
    p.SetFloat(game::kProdsSmashedFixed, 40);  // the whole bottom bar shows
    p.SetFloat(game::kDishesCoockedFixed, 150);
  }));
  game.Frames(2);
  platform::Scene& scene = *game.engine().scene();
  for (const char* parent : {"MainScreen", "RecipesPanel", "CoockingPanel", "PantryPanel",
                             "OrdersPanel", "BankruptcyPanel", "SettingsPanel", "WeaponsPanel",
                             "HelpersPanel", "Popups"}) {
    SCOPED_TRACE(parent);
    GameObject* p = scene.Find(parent);
    ASSERT_NE(p, nullptr);
    std::vector<const GameObject*> kids;
    for (const auto& c : p->children())
      if (c->rect().w > 0 && c->rect().h > 0) kids.push_back(c.get());
    std::vector<Rect> low;
    for (const GameObject* k : kids) low.push_back(k->WorldRect());
    game.engine().set_canvas_height(1260);
    for (std::size_t i = 0; i < kids.size(); ++i) {
      for (std::size_t j = i + 1; j < kids.size(); ++j) {
        if (Overlap(low[i], low[j])) continue;
        EXPECT_FALSE(Overlap(kids[i]->WorldRect(), kids[j]->WorldRect()))
            << kids[i]->name() << " and " << kids[j]->name();
      }
    }
    // And the bottom bar ends on the canvas's bottom edge.
    if (std::string(parent) == "MainScreen") {
      const Rect bar = scene.Find("MainScreen/BottomBar")->WorldRect();
      EXPECT_EQ(bar.y + bar.h, 1260);
    }
    game.engine().set_canvas_height(960);
  }
}

}  // namespace
