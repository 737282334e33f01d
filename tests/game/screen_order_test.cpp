// Order on the screen: the pop-up bonus button stays under every panel and clear of the bottom
// bar, each bar button is named as the panel it opens, every panel closes with the same button,
// and every product and dish has a picture of its own.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "game/data/keys.h"
#include "game/data/pictures.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;
using testing_support::HarnessOptions;

// Seeds the save before the game boots, with both counters past the tutorial's thresholds: 5
// broken products reveal the recipes and pantry buttons, and 150 dishes exceed the 100 that the
// bankruptcy button needs.
HarnessOptions Veteran(const char* lang = "ru") {
  HarnessOptions o;
  // lang is captured as a bare pointer and read when the hook runs, after this function has
  // returned, so pass a literal or a string that outlives the boot.
  o.before_boot = [lang](platform::PreferencesStore& p, platform::DataDirectory&) {
    p.SetString(game::kLang, lang);
    p.SetFloat(game::kProdsSmashedFixed, 5);
    p.SetFloat(game::kDishesCoockedFixed, 150);
  };
  return o;
}

TEST(ScreenOrder, TheBonusButtonNeverCoversAnOpenPanelNorTheBottomBar) {
  const platform::Rect bar{0, 800, 540, 160};
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    HarnessOptions o = Veteran();
    o.seed = seed;
    GameHarness g(o);
    g.Call("PanelsController.SetPanel", 2);  // the pantry is open when the button pops up
    platform::GameObject& bonus = g.Object("MainScreen/BonusButton");
    // Waits at most 60 * 200 = 12000 frames and stops as soon as the button shows; the assertion
    // below tells a timeout from an appearance.
    for (int i = 0; i < 60 * 200 && !bonus.activeInHierarchy(); ++i) g.Frames(1);
    ASSERT_TRUE(bonus.activeInHierarchy());
    platform::Rect r = bonus.WorldRect();
    EXPECT_LE(r.y + r.h, bar.y) << "clear of the bottom bar";
    platform::GameObject* hit = g.engine().HitTest(r.cx(), r.cy());
    ASSERT_NE(hit, nullptr);
    // rfind with position 0 is a prefix test: it gives 0 for the panel or a child of it, and npos
    // for a path under MainScreen.
    EXPECT_EQ(hit->Path().rfind("PantryPanel", 0), 0u) << "the panel takes the press: " << hit->Path();
    // The same point is probed again with the panel closed. Without this, a button that could not
    // be pressed at all would also pass the check above.
    g.Call("PanelsController.SetPanel", -1);
    EXPECT_EQ(g.engine().HitTest(r.cx(), r.cy())->Path().rfind("MainScreen/BonusButton", 0), 0u)
        << "with the panel closed the button is on top of the main screen: "
        << g.engine().HitTest(r.cx(), r.cy())->Path() << " at " << r.cx() << "," << r.cy();
  }
}

TEST(ScreenOrder, EachBarButtonIsNamedAsThePanelItOpens) {
  const std::map<std::string, std::string> titles = {
      {"OrdersButton", "OrdersPanel/TitleText"},     {"RecipesButton", "RecipesPanel/TitleText"},
      {"PantryButton", "PantryPanel/TitleText"},     {"WeaponsButton", "WeaponsPanel/Title"},
      {"HelpersButton", "HelpersPanel/Title"},       {"BankruptcyButton", "BankruptcyPanel/TitleText"},
  };
  for (const char* lang : {"ru", "en"}) {
    SCOPED_TRACE(lang);
    GameHarness g(Veteran(lang));
    g.Frames(2);
    for (const auto& [button, title] : titles) {
      const std::string caption = g.TextOf("MainScreen/BottomBar/" + button + "/Text");
      // Two empty texts would compare equal, so an empty caption is ruled out separately.
      EXPECT_FALSE(caption.empty()) << button;
      EXPECT_EQ(g.TextOf(title), caption) << button;
    }
  }
}

TEST(ScreenOrder, EveryPanelClosesWithTheSameButton) {
  GameHarness g(Veteran());
  const char* panels[] = {"RecipesPanel", "CoockingPanel", "PantryPanel",   "OrdersPanel",
                          "BankruptcyPanel", "WeaponsPanel", "HelpersPanel", "Popups/KeysHelp"};
  const platform::GameObject& first = g.Object(std::string(panels[0]) + "/CloseButton");
  const auto* first_image = first.GetComponent<platform::Image>();
  for (const char* p : panels) {
    SCOPED_TRACE(p);
    platform::GameObject& close = g.Object(std::string(p) + "/CloseButton");
    const auto* image = close.GetComponent<platform::Image>();
    EXPECT_EQ(close.rect().w, first.rect().w);
    EXPECT_EQ(close.rect().h, first.rect().h);
    EXPECT_EQ(image->colour(), first_image->colour());
    EXPECT_EQ(image->corner_radius, first_image->corner_radius);
    EXPECT_EQ(g.TextOf(std::string(p) + "/CloseButton/Text"), "✕");
    platform::Rect panel = g.Object(p).WorldRect(), r = close.WorldRect();
    // Gap between the right edges: a panel at x 20, 500 wide, with a button ending at 510 gives
    // 520 - 510 = 10. Half a unit either way passes.
    EXPECT_NEAR(panel.x + panel.w - (r.x + r.w), 10, 0.5) << "at the top right";
    EXPECT_NEAR(r.y - panel.y, 10, 0.5);
  }
}

TEST(ScreenOrder, EveryProductAndDishHasAPictureOfItsOwn) {
  // One map serves both lists, so a dish that reuses a product's picture is caught too. emplace
  // keeps the entry already there, which lets the message name the first owner.
  std::map<std::string, std::string> owner;
  auto add = [&](const std::vector<std::string>& pictures, const char* kind) {
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      const std::string who = std::string(kind) + " " + std::to_string(i);
      auto [it, fresh] = owner.emplace(pictures[i], who);
      EXPECT_TRUE(fresh) << who << " shares " << pictures[i] << " with " << it->second;
    }
  };
  add(game::ProductPictures(), "product");
  add(game::DishPictures(), "dish");
  // 28 products and 47 dishes give 75 keys; a short list lowers the total, and so does a
  // duplicate, which adds no key.
  EXPECT_EQ(owner.size(), 28u + 47u);
}

}  // namespace
