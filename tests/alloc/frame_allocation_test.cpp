// The idle window's frame allocates nothing once what it shows has been seen: not the engine's
// frame, not the drawing of what moves. Every operator new of this program is counted
// (counting_new.cpp replaces it), so an allocation that creeps back into the frame loop (a list
// copied, a key built to look something up, a vector returned by value, a shape made anew for
// each step of a fade) fails here instead of turning up as heap churn in the window's profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "alloc/counting_new.h"
#include "game/data/keys.h"
#include "platform/ads/fake_ad_service.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/log/debug_log.h"
#include "platform/media/animation.h"
#include "platform/prefs/preferences_store.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/random/random.h"
#include "platform/sdl/scene_painter.h"
#include "platform/storage/data_directory.h"
#include "platform/time/clock.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/game_harness.h"
#include "support/software_output.h"

namespace {

using testing_support::Allocations;

// A tap's effects, drawn as the window draws them: the number rising and fading, the pulse, the
// burst and its flash when the product breaks, the drop flying to the pantry. The first taps
// bring every size and step of fade of them into the caches (a tap lands anywhere between two
// steps of what moves, so each tap's fade passes through a few steps of its own); after that,
// no frame after the tap allocates to draw them.
TEST(FrameAllocations, DrawingWhatMovesAllocatesNothing) {
  ::unsetenv("DISPLAY");
  testing_support::HarnessOptions o;
  o.before_boot = [](platform::PreferencesStore& prefs, platform::DataDirectory&) {
    prefs.SetFloat(game::kProdsSmashedFixed, 5);  // past the first products' one-time notes
  };
  testing_support::GameHarness game(o);
  testing_support::SoftwareOutput out(529, 942);  // the window's size on a 1280 x 1024 desktop
  platform::sdl::ScenePainter painter(out.renderer);
  platform::Scene& scene = *game.engine().scene();
  game.Frames(30);
  painter.Draw(scene, out.w(), out.h());
  for (int tap = 1; tap <= 9; ++tap) {
    SCOPED_TRACE("tap " + std::to_string(tap));
    game.TapProduct();
    game.engine().RunFrame(1.0f / 60);
    painter.Draw(scene, out.w(), out.h(), true);  // the tap's own picture: new numbers, new texts
    long drawing = 0, drawn = 0;
    for (int frame = 0; frame < 70; ++frame) {  // longer than every effect of the tap
      game.engine().RunFrame(1.0f / 60);
      drawing += Allocations([&] { drawn += !painter.Draw(scene, out.w(), out.h(), true).empty(); });
    }
    EXPECT_GT(drawn, 20);  // it did move
    if (tap > 6) {
      EXPECT_EQ(drawing, 0);
    }
  }
}

// The engine's own share of a frame: a scene whose components update (a pulse playing over and
// over, texts and pictures standing) runs its frames without allocating.
TEST(FrameAllocations, AnEngineFrameAllocatesNothing) {
  testing_support::TempDir temp;
  platform::DebugLog log(platform::LogLevel::Off);
  platform::DataDirectory files(temp.path(), log);
  auto prefs = platform::SqlitePreferencesStore::Open(temp.path() / "prefs.sqlite3", log);
  platform::FakeClock clock;
  platform::Random random;
  platform::FakeAdService ads;
  platform::Engine engine(platform::Services{prefs.get(), &files, &clock, &random, &log, &ads});
  std::vector<platform::Animation*> pulses;
  engine.RegisterScene("S", [&pulses](platform::Scene& s) {
    for (int i = 0; i < 8; ++i) {
      platform::GameObject& o = s.root().AddChild("Thing" + std::to_string(i));
      o.AddComponent<platform::Image>();
      o.AddChild("Label").AddComponent<platform::Text>();
      pulses.push_back(&o.AddComponent<platform::Animation>());
    }
  });
  ASSERT_TRUE(engine.Boot("S"));
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      if (i % 10 == 0)
        for (platform::Animation* p : pulses) p->Play();
      engine.RunFrame(1.0f / 60);
    }
  };
  frames(10);
  EXPECT_EQ(Allocations([&] { frames(120); }), 0);
}

}  // namespace
