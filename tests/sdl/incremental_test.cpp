// The window repaints only where the picture changes. Whatever happens in the game, the picture
// after an incremental drawing must equal a whole drawing of the same moment, and a small change
// must repaint a small part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "game/data/keys.h"
#include "platform/engine/scene.h"
#include "platform/prefs/preferences_store.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "support/game_harness.h"

namespace {

using platform::Rect;
using platform::sdl::OffscreenCanvas;
using platform::sdl::Pixels;
using testing_support::GameHarness;

// Progress and money are written in before_boot, which runs ahead of the boot, so the game starts
// up with them already saved.
testing_support::HarnessOptions Veteran() {
  testing_support::HarnessOptions o;
  o.before_boot = [](platform::PreferencesStore& prefs, platform::DataDirectory&) {
    prefs.SetFloat(game::kProdsSmashedFixed, 5);
    prefs.SetFloat(game::kDishesCoockedFixed, 150);
    prefs.SetFloat(game::kMoney, 5000);
  };
  return o;
}

// Both pictures must have the same size: the loop runs over a.data and reads b at the same index.
// Each mismatch adds 1, because the negated comparison converts to 0 or 1.
int DifferentPixels(const Pixels& a, const Pixels& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.data.size(); ++i) n += !(a.data[i] == b.data[i]);
  return n;
}

// Overlapping rectangles count twice, so the sum is never less than the area really repainted; no
// rectangles give 0.
float Area(const std::vector<Rect>& rects) {
  float a = 0;
  for (const Rect& r : rects) a += r.w * r.h;
  return a;
}

TEST(IncrementalDrawing, EqualsAWholeDrawingAfterEveryKindOfChange) {
  ::unsetenv("DISPLAY");
  GameHarness game(Veteran());
  game.Frames(5);
  OffscreenCanvas window;  // stands for the window: keeps its picture between drawings
  ASSERT_TRUE(window.ok()) << window.error();
  // The first drawing is whole, as the canvas holds no earlier picture to build on.
  window.Draw(*game.engine().scene(), false);

  struct Step {
    const char* what;
    std::function<void()> act;
    float max_area;  // of the repainted rectangles, in pixels (0: no bound)
  };
  const float screen = platform::kCanvasWidth * platform::kCanvasHeight;
  // The steps share one game and one window, so their order matters: each starts from the screen
  // the one before it left, and a panel must be open before its close button is clicked.
  const Step steps[] = {
      {"nothing changed", [] {}, 0.0f},
      {"a tap: the pulse begins", [&] { game.TapProduct(); game.Frames(2); }, screen * 0.25f},
      {"the pulse goes on", [&] { game.Frames(2); }, screen * 0.25f},
      {"the pulse ends", [&] { game.Frames(20); }, screen * 0.25f},
      {"a second of play", [&] { game.Frames(60); }, 0},
      {"the pantry opens", [&] { game.Call("PanelsController.SetPanel", 2); game.Frames(1); }, 0},
      {"its list scrolls", [&] { game.engine().scene()->Find("PantryPanel/ProductList")
                                      ->GetComponent<platform::ScrollView>()->ScrollBy(150); }, 0},
      {"it closes", [&] { game.Click("PantryPanel/CloseButton"); game.Frames(1); }, 0},
      {"the tools open over the dimmed screen",
       [&] { game.Call("PanelsController.SetUpgradePanel", 0); game.Frames(1); }, 0},
      {"the language changes", [&] { game.Click("WeaponsPanel/CloseButton"); game.Frames(1);
                                     game.Call("LangChanger.ChangeLang"); game.Frames(2); }, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    // The scene is fetched again for each drawing because the language change replaces it.
    auto painted = window.Draw(*game.engine().scene(), true);
    // A new canvas has nothing left over from earlier steps, so a region the window failed to
    // repaint shows up as differing pixels.
    OffscreenCanvas fresh;
    fresh.Draw(*game.engine().scene(), false);
    EXPECT_EQ(DifferentPixels(window.Read(), fresh.Read()), 0);
    if (step.max_area > 0) {
      EXPECT_LE(Area(painted), step.max_area);
    }
    // A max_area of 0 switches the bound off, so the idle step needs its own check that nothing at
    // all was repainted.
    if (std::string(step.what) == "nothing changed") {
      EXPECT_TRUE(painted.empty());
    }
  }
}

testing_support::HarnessOptions CooksBreakingAtEveryHit() {
  testing_support::HarnessOptions o;
  o.before_boot = [](platform::PreferencesStore& prefs, platform::DataDirectory&) {
    prefs.SetFloat(game::kMoney, 5000);
    for (int i = 0; i < 4; ++i) prefs.SetInt(game::HelperLvlKey(i), 8 - i);
    prefs.SetFloat(game::kHelpersStrength, 500);
  };
  return o;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The offline earnings' dialog is left open (as a game started and left alone shows it) while
// the cooks go on behind it: the pulse, the sparks, the flash and the drops under its opaque card
// change none of its pixels, so nothing under the card is repainted, and the picture still equals
// a whole drawing; a number rising past the card's edge is repainted there.
TEST(IncrementalDrawing, RepaintsNothingOfTheKitchenHiddenUnderADialog) {
  ::unsetenv("DISPLAY");
  GameHarness game(CooksBreakingAtEveryHit());
  game.Frames(60);
  game.Object("Popups/OfflinePanel").SetActive(true);
  game.Frames(1);
  OffscreenCanvas window;  // 540 x 960: output pixels are canvas units
  ASSERT_TRUE(window.ok()) << window.error();
  window.Draw(*game.engine().scene(), false);
  // The card lies at (40, 280), 460 x 380, its corners rounded by 16.
  const Rect under_card{40 + 18, 280 + 18, 460 - 36, 380 - 36};
  const float smashed = game.prefs().GetFloat(game::kProdsSmashedFixed);
  int drawings = 0;
  for (int frame = 1; frame <= 150; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    // What changes on the card itself, drawn over it, is repainted.
    const bool on_card = frame == 75;
    if (on_card)
      game.Object("Popups/OfflinePanel/Away").GetComponent<platform::Text>()->SetText("Back again");
    game.Frames(1);
    const auto painted = window.Draw(*game.engine().scene(), true);
    drawings += !painted.empty();
    bool under = false;
    for (const Rect& r : painted) under = under || Overlap(r, under_card);
    EXPECT_EQ(under, on_card);
    if (frame % 5 == 0) {
      OffscreenCanvas fresh;
      fresh.Draw(*game.engine().scene(), false);
      ASSERT_EQ(DifferentPixels(window.Read(), fresh.Read()), 0);
    }
  }
  EXPECT_GT(game.prefs().GetFloat(game::kProdsSmashedFixed), smashed + 2) << "the cooks went on";
  EXPECT_GT(drawings, 0) << "what shows past the card is still drawn";
}

// The cooks hitting on their own: every hit breaks the product, so each second has damage
// numbers rising beside it, a burst of sparks and a flash over it, the pulse and a drop flying to
// the pantry, all moving at once. Drawn frame after frame as the window does, the picture must
// never keep a trace of where something was (a trail, a stale rectangle, a torn number).
TEST(IncrementalDrawing, LeavesNoTraceOfTheCooksEffects) {
  ::unsetenv("DISPLAY");
  GameHarness game(CooksBreakingAtEveryHit());
  game.Frames(60);  // past the first hit, which brings on what the game shows once
  OffscreenCanvas window;
  ASSERT_TRUE(window.ok()) << window.error();
  window.Draw(*game.engine().scene(), false);
  const float screen = platform::kCanvasWidth * platform::kCanvasHeight;
  float largest = 0, total = 0;
  int drawings = 0;
  for (int frame = 1; frame <= 150; ++frame) {
    game.Frames(1);
    const auto painted = window.Draw(*game.engine().scene(), true);
    largest = std::max(largest, Area(painted));
    total += Area(painted);
    drawings += !painted.empty();
    if (frame % 5 == 0) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      OffscreenCanvas fresh;
      fresh.Draw(*game.engine().scene(), false);
      ASSERT_EQ(DifferentPixels(window.Read(), fresh.Read()), 0);
    }
  }
  // The effects move all the time, and only where they are: the product and what flies from it
  // (a burst's sparks are a dozen small squares, not the box around them all).
  EXPECT_GT(drawings, 60);
  EXPECT_LT(largest, screen * 0.2f);
  EXPECT_LT(total / static_cast<float>(drawings), screen * 0.07f);
}

}  // namespace
