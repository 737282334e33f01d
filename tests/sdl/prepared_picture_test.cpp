// The window prepares its first picture without a renderer (on its boot thread, at the size the
// output had last time) and draws it once the window exists. Whatever was prepared, and at
// whatever size, the picture drawn must be the one a painter that prepared nothing draws, in the
// first frame and in the incremental frames after it, also after the renderer changed (a resized
// window gets a new surface and renderer).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "game/data/keys.h"
#include "platform/engine/scene.h"
#include "platform/prefs/preferences_store.h"
#include "platform/sdl/scene_painter.h"
#include "support/game_harness.h"
#include "support/software_output.h"

namespace {

using platform::sdl::ScenePainter;
using testing_support::GameHarness;
using Output = testing_support::SoftwareOutput;

testing_support::HarnessOptions SaveWithPanels() {
  testing_support::HarnessOptions o;
  o.before_boot = [](platform::PreferencesStore& prefs, platform::DataDirectory&) {
    prefs.SetFloat(game::kProdsSmashedFixed, 5);  // the pantry and recipes buttons show
    prefs.SetFloat(game::kDishesCoockedFixed, 150);
    prefs.SetFloat(game::kMoney, 5000);
  };
  return o;
}

TEST(PreparedPicture, DrawsWhatAnUnpreparedPainterDraws) {
  ::unsetenv("DISPLAY");
  struct Case {
    const char* what;
    int prepare_w, prepare_h;
    int draw_w, draw_h;
  };
  const Case cases[] = {
      {"prepared at the size drawn", 529, 942, 529, 942},
      {"prepared at the canvas's size, drawn smaller", 540, 960, 529, 942},
      {"prepared at another shape (letterboxed)", 700, 900, 529, 942},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness game(SaveWithPanels());
    game.Frames(2);
    const platform::Scene& scene = *game.engine().scene();
    Output plain_out(c.draw_w, c.draw_h), prepared_out(c.draw_w, c.draw_h);
    ScenePainter plain(plain_out.renderer);
    ScenePainter prepared;
    prepared.Prepare(scene, c.prepare_w, c.prepare_h);
    const std::size_t made = prepared.sink().cached_textures();
    EXPECT_GT(made, 0u) << "preparing made the lines, pictures and panels";
    prepared.Attach(prepared_out.renderer);

    plain.Draw(scene, c.draw_w, c.draw_h);
    prepared.Draw(scene, c.draw_w, c.draw_h);
    EXPECT_EQ(prepared_out.DifferentPixels(plain_out), 0) << "the first picture";
    if (c.prepare_w == c.draw_w && c.prepare_h == c.draw_h) {
      EXPECT_EQ(prepared.sink().cached_textures(), made) << "nothing left to make at that size";
    }
    // What was made for another size is let go once a frame is drawn: the painter holds no more
    // than one that prepared nothing.
    EXPECT_EQ(prepared.sink().cached_textures(), plain.sink().cached_textures());

    // The frames after it are incremental, as in the window.
    game.TapProduct();
    game.Frames(2);
    plain.Draw(scene, c.draw_w, c.draw_h, true);
    prepared.Draw(scene, c.draw_w, c.draw_h, true);
    EXPECT_EQ(prepared_out.DifferentPixels(plain_out), 0) << "a tap's pulse, incrementally";
  }
}

TEST(PreparedPicture, ANewRendererAfterAResizeDrawsTheSamePicture) {
  ::unsetenv("DISPLAY");
  GameHarness game(SaveWithPanels());
  game.Frames(2);
  const platform::Scene& scene = *game.engine().scene();
  auto first = std::make_unique<Output>(529, 942);
  ScenePainter painter;
  painter.Prepare(scene, 529, 942);
  painter.Attach(first->renderer);
  painter.Draw(scene, first->w(), first->h());
  // The window drops the old renderer only after detaching the painter from it.
  painter.Attach(nullptr);
  first.reset();
  game.Call("PanelsController.SetPanel", 2);  // the pantry, so new texts come in too
  game.Frames(1);

  Output resized(600, 800), plain_out(600, 800);
  painter.Attach(resized.renderer);
  ScenePainter plain(plain_out.renderer);
  painter.Draw(scene, 600, 800);
  plain.Draw(scene, 600, 800);
  EXPECT_EQ(resized.DifferentPixels(plain_out), 0);
}

}  // namespace
