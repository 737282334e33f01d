// When the window draws: a change is drawn at once after the player's input or when the picture
// was lost, and what the game changes by itself waits for the idle beat, so the cooks' hits and
// the effects they set moving are drawn together, at most 20 times a second.
#include "platform/paint/redraw_gate.h"

#include <gtest/gtest.h>

#include "platform/engine/scene.h"
#include "support/game_harness.h"

namespace {

TEST(RedrawGate, DrawsAtOnceAfterInputAndOnTheBeatOtherwise) {
  testing_support::GameHarness game;
  platform::Scene& scene = *game.engine().scene();
  platform::paint::RedrawGate gate;
  EXPECT_TRUE(gate.Due(scene, 10.0, false));  // nothing drawn yet
  gate.Drawn(scene, 10.0);
  EXPECT_FALSE(gate.Due(scene, 10.5, false));  // nothing changed, however long
  EXPECT_FALSE(gate.Due(scene, 10.5, true));

  scene.MarkDirty();
  struct Case {
    double at;
    bool active;
    bool due;
  };
  const Case cases[] = {
      {10.017, false, false},  // a frame after the last drawing: waits for the beat
      {10.033, false, false},
      {10.048, false, true},   // the beat, a frame's wavering early
      {10.050, false, true},
      {10.017, true, true},    // the player is playing: at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(gate.Due(scene, c.at, c.active), c.due);
  }

  gate.Force();  // exposed or resized: the picture is gone
  EXPECT_TRUE(gate.Due(scene, 10.017, false));
}

}  // namespace
