// One painter, two backends: the same frames drawn straight onto the desktop's primitives and
// through the command list the browser's canvas reads must give the same regions and, carried
// out, the same picture, whole and incremental alike.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>

#include "game/data/keys.h"
#include "platform/ads/ad_card.h"
#include "platform/engine/scene.h"
#include "platform/paint/command_list.h"
#include "platform/paint/scene_painter.h"
#include "platform/prefs/preferences_store.h"
#include "platform/sdl/sdl_paint_sink.h"
#include "support/game_harness.h"
#include "support/software_output.h"

namespace {

using platform::paint::CommandList;
using platform::paint::PixelRect;
using platform::paint::ScenePainter;
using platform::sdl::SdlPaintSink;
using testing_support::GameHarness;
using testing_support::SoftwareOutput;

// The steps act on one running game and build on each other, so their order matters: the ad card
// shown by one step is hidden by the next. After each step both painters draw the same scene, one
// straight into its sink and the other into a command list that Replay then carries out on the
// second sink.
TEST(PaintSinks, DirectAndCommandListDrawingsAgreeFrameByFrame) {
  ::unsetenv("DISPLAY");
  testing_support::HarnessOptions o;
  o.before_boot = [](platform::PreferencesStore& prefs, platform::DataDirectory&) {
    prefs.SetFloat(game::kProdsSmashedFixed, 5);
    prefs.SetFloat(game::kDishesCoockedFixed, 150);
    prefs.SetFloat(game::kMoney, 5000);
  };
  GameHarness game(o);
  game.Frames(5);
  // A wide output, so the letterbox bars are part of the picture.
  const int w = 700, h = 900;
  // Pictures that keep their pixels between frames, as a window does.
  SoftwareOutput direct_out(w, h, SDL_PIXELFORMAT_RGBA32);
  SoftwareOutput listed_out(w, h, SDL_PIXELFORMAT_RGBA32);
  SdlPaintSink direct(direct_out.renderer), listed(listed_out.renderer);
  // Each painter follows its own output from frame to frame, so the two stay separate. The second
  // is constructed with a real sink although its Draw calls write to the list; only Replay puts
  // pixels on that output.
  ScenePainter direct_painter(direct), listed_painter(listed);
  CommandList list;
  platform::AdOverlay card;
  card.rewarded = true;
  card.title = "Видео";
  card.caption = "Награда за просмотр";
  card.seconds_left = 4;
  card.skip_button = {170, 720, 200, 60};
  card.skip_caption = "Пропустить";

  struct Step {
    const char* what;
    std::function<void()> act;
  };
  const Step steps[] = {
      {"the first frame", [] {}},
      {"a tap and its pulse", [&] { game.TapProduct(); game.Frames(2); }},
      {"the pulse ends", [&] { game.Frames(20); }},
      {"the pantry opens and scrolls",
       [&] { game.Call("PanelsController.SetPanel", 2); game.Frames(1); }},
      {"the tools over the dimmed screen",
       [&] { game.Click("PantryPanel/CloseButton"); game.Call("PanelsController.SetUpgradePanel", 0);
             game.Frames(1); }},
      {"an ad card", [&] { platform::AdCard::Show(*game.engine().scene(), card, {}); }},
      {"the language changes",
       [&] { platform::AdCard::Hide(*game.engine().scene()); game.Click("WeaponsPanel/CloseButton");
             game.Call("LangChanger.ChangeLang"); game.Frames(2); }},
  };
  // The first step must draw in full, because neither output holds an earlier frame to build on.
  bool incremental = false;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    const platform::Scene& scene = *game.engine().scene();
    std::vector<PixelRect> a = direct_painter.Draw(scene, w, h, direct, incremental);
    // Without this the list would still hold the previous step's commands, and Replay would paint
    // them again under the new ones.
    list.Clear();
    std::vector<PixelRect> b = listed_painter.Draw(scene, w, h, list, incremental);
    ASSERT_TRUE(platform::paint::Replay(list.ops(), list.strings(), listed));
    EXPECT_EQ(a, b);
    // Two empty drawings would agree as well, so this makes sure each step put something in the
    // list.
    EXPECT_FALSE(list.empty());
    // The outputs are never wiped between steps, so a difference left behind by an earlier step
    // still counts here until something paints over it.
    EXPECT_EQ(direct_out.DifferentPixels(listed_out), 0);
    incremental = true;
  }
}

TEST(PaintSinks, AMalformedCommandListIsRefused) {
  ::unsetenv("DISPLAY");
  SoftwareOutput out(20, 20, SDL_PIXELFORMAT_RGBA32);
  SdlPaintSink sink(out.renderer);
  CommandList list;
  list.BeginRegion({0, 0, 20, 20}, {1, 2, 3, 255});
  list.Text("abc", false, 12, 0, 0, {0, 0, 0, 255});
  // A copy, so that it can be cut short below while the list keeps its own commands.
  std::vector<float> ops = list.ops();
  EXPECT_TRUE(platform::paint::Replay(ops, list.strings(), sink));
  // The text command still refers to the three bytes of "abc", but this string has only two.
  EXPECT_FALSE(platform::paint::Replay(ops, "ab", sink)) << "text past the strings";
  // The last command loses its final number, so its operands run past the end of the list.
  ops.pop_back();
  EXPECT_FALSE(platform::paint::Replay(ops, list.strings(), sink)) << "cut short";
  EXPECT_FALSE(platform::paint::Replay({42}, "", sink)) << "unknown opcode";
}

}  // namespace
