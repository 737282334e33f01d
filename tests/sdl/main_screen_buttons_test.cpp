// Every button of the main screen, as a player meets it: it is drawn where the layout puts it,
// and a click at the centre of what is drawn (through the engine's hit test, like the window's
// mouse) opens what it should. One fresh game per button, with the whole bottom bar revealed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "game/data/keys.h"
#include "platform/engine/scene.h"
#include "platform/prefs/preferences_store.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/ui/button.h"
#include "support/game_harness.h"

namespace {

using platform::Rect;
using platform::sdl::Pixels;
using testing_support::GameHarness;

Pixels Render(GameHarness& game) {
  std::string error;
  auto px = platform::sdl::RenderOffscreen(*game.engine().scene(), {}, &error);
  EXPECT_TRUE(px) << error;
  return px ? *px : Pixels{};
}

// Differing pixels of two pictures inside and outside `r`.
std::pair<int, int> Differences(const Pixels& a, const Pixels& b, Rect r) {
  int inside = 0, outside = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (!(a.At(x, y) == b.At(x, y))) (r.Contains(x + 0.5f, y + 0.5f) ? inside : outside)++;
  return {inside, outside};
}

testing_support::HarnessOptions Veteran() {
  testing_support::HarnessOptions o;
  // Far enough into the game that the tutorial has revealed every bar button.
  o.before_boot = [](platform::PreferencesStore& prefs, platform::DataDirectory&) {
    prefs.SetFloat(game::kProdsSmashedFixed, 5);
    prefs.SetFloat(game::kDishesCoockedFixed, 150);
  };
  return o;
}

struct Case {
  const char* button;
  const char* opens;                              // what the click should lead to
  std::function<bool(GameHarness&)> happened;
};

bool Opened(GameHarness& g, const char* path) { return g.Active(path); }

int Shows(GameHarness& g) {
  int n = 0;
  for (const auto& r : g.ads().requests()) n += r.kind == platform::FakeAdService::Request::Show;
  return n;
}

TEST(MainScreenButtons, EachOpensWhatItShouldWhenClickedWhereItIsDrawn) {
  ::unsetenv("DISPLAY");
  const Case cases[] = {
      {"MainScreen/BottomBar/OrdersButton", "the orders",
       [](GameHarness& g) { return Opened(g, "OrdersPanel"); }},
      {"MainScreen/BottomBar/RecipesButton", "the recipe book",
       [](GameHarness& g) { return Opened(g, "RecipesPanel"); }},
      {"MainScreen/BottomBar/PantryButton", "the pantry",
       [](GameHarness& g) { return Opened(g, "PantryPanel"); }},
      {"MainScreen/BottomBar/WeaponsButton", "the kitchen tools",
       [](GameHarness& g) { return Opened(g, "WeaponsPanel") && Opened(g, "BlurPanel"); }},
      {"MainScreen/BottomBar/HelpersButton", "the cooks",
       [](GameHarness& g) { return Opened(g, "HelpersPanel") && Opened(g, "BlurPanel"); }},
      {"MainScreen/BottomBar/BankruptcyButton", "the bankruptcy screen",
       [](GameHarness& g) { return Opened(g, "BankruptcyPanel"); }},
      {"MainScreen/LangButton", "the other language",
       [](GameHarness& g) {
         g.Frames(2);  // the switch reloads the scene at the end of the frame
         return g.TextOf("MainScreen/ProductName") == "Egg";
       }},
      {"MainScreen/VideoX2Button", "a rewarded video",
       [](GameHarness& g) { return Shows(g) == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    GameHarness game(Veteran());
    game.Frames(30);  // the video loads, the tutorial reveals the bar
    platform::GameObject& button = game.Object(c.button);
    ASSERT_TRUE(button.activeInHierarchy());
    ASSERT_TRUE(button.GetComponent<platform::Button>()->interactable());
    ASSERT_EQ(Shows(game), 0);
    ASSERT_FALSE(c.happened(game)) << "already " << c.opens << " before the click";

    // Drawn where the layout puts it: hiding the button changes pixels in its rectangle only.
    Rect r = button.WorldRect();
    Pixels with = Render(game);
    button.SetActive(false);
    Pixels without = Render(game);
    button.SetActive(true);
    auto [inside, outside] = Differences(with, without, r);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, static_cast<int>(r.w * r.h * 0.5f)) << "the button is drawn";

    // A click at the centre of what is drawn.
    EXPECT_TRUE(game.engine().TapAt(r.cx(), r.cy()));
    game.Frames(1);
    EXPECT_TRUE(c.happened(game)) << "a click should open " << c.opens;
  }
}

TEST(MainScreenButtons, TheBonusButtonTakesTheClickWhereItAppears) {
  ::unsetenv("DISPLAY");
  GameHarness game(Veteran());
  game.Frames(2);
  platform::GameObject& bonus = game.Object("MainScreen/BonusButton");
  // The bonus pops up by itself after a while, somewhere on the screen.
  for (int i = 0; i < 60 * 600 && !bonus.activeInHierarchy(); ++i) game.Frames(1);
  ASSERT_TRUE(bonus.activeInHierarchy()) << "the bonus button appears within ten minutes";
  Rect r = bonus.WorldRect();
  Pixels with = Render(game);
  bonus.SetActive(false);
  Pixels without = Render(game);
  bonus.SetActive(true);
  EXPECT_GT(Differences(with, without, r).first, static_cast<int>(r.w * r.h * 0.4f));
  EXPECT_TRUE(game.engine().TapAt(r.cx(), r.cy()));
  game.Frames(1);
  EXPECT_FALSE(bonus.activeInHierarchy()) << "a click takes the bonus";
  EXPECT_TRUE(game.Active("MainScreen/BonusX2Badge")) << "and its countdown starts";
}

}  // namespace
