// The engine on a small hand-built scene: a component that records what the engine calls on it,
// and a fixture holding an engine over a real store in a temporary directory.
#pragma once

#include "platform/engine/engine.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>
#include "platform/ads/fake_ad_service.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/random/random.h"
#include "platform/storage/data_directory.h"
#include "platform/time/clock.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "support/game_harness.h"

namespace platform::engine_fixture {

using Events = std::vector<std::string>;

// Records what the engine calls on it, as "tag.Event".
class Probe : public Component {
  TK_COMPONENT(Probe)
 public:
  // Keeps a reference to the caller's list, not a copy, so the list must outlive the probe;
  // OnDestroy still writes to it.
  Probe(Events& events, std::string tag) : events_(events), tag_(std::move(tag)) {}
  void Awake() override { events_.push_back(tag_ + ".Awake"); }
  void Start() override { events_.push_back(tag_ + ".Start"); }
  void Update() override {
    events_.push_back(tag_ + ".Update");
    // Runs after the event is recorded, so whatever the callback triggers is logged behind this
    // probe's own Update.
    if (on_update) on_update(*this);
  }
  void OnPointerClick() override { events_.push_back(tag_ + ".Click"); }
  void OnBeginDrag(const PointerEvent& e) override { Drag("Begin", e); }
  void OnDrag(const PointerEvent& e) override { Drag("Drag", e); }
  void OnEndDrag(const PointerEvent& e) override { Drag("End", e); }
  void OnApplicationPause(bool p) override { events_.push_back(tag_ + (p ? ".Pause" : ".Resume")); }
  void OnApplicationQuit() override { events_.push_back(tag_ + ".Quit"); }
  void OnDestroy() override { events_.push_back(tag_ + ".Destroy"); }
  bool HandlesClick() const override { return clicks; }
  bool HandlesDrag() const override { return drags; }

  // Both flags start false, so a probe claims no clicks or drags until the scene's builder sets
  // them.
  bool clicks = false;
  bool drags = false;
  std::function<void(Probe&)> on_update;

 private:
  // The casts drop fractions toward zero: deltas of 2.9 and -0.5 are recorded as "(2,0)", so tests
  // should move the pointer by whole units.
  void Drag(const char* what, const PointerEvent& e) {
    events_.push_back(tag_ + "." + what + "(" + std::to_string(static_cast<int>(e.dx)) + "," +
                      std::to_string(static_cast<int>(e.dy)) + ")");
  }
  Events& events_;
  std::string tag_;
};

class EngineTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: the directory and log come first because the file and
  // preference stores take them.
  EngineTest()
      : log_(LogLevel::Off),
        files_(temp_.path(), log_),
        prefs_(SqlitePreferencesStore::Open(temp_.path() / "prefs.sqlite3", log_)),
        engine_(Services{prefs_.get(), &files_, &clock_, &random_, &log_, &ads_}) {
    // With the level at Off, tests read log lines through TakeCaptured.
    log_.SetCapture(true);
  }

  // Registers `build` as the scene "S" and boots it.
  Scene& Boot(SceneBuilder build) {
    // The builder runs again whenever "S" is reloaded, so what it captures by reference must last
    // as long as the engine may load scenes.
    engine_.RegisterScene("S", std::move(build));
    EXPECT_TRUE(engine_.Boot("S"));
    return *engine_.scene();
  }
  // Picks events by their ending, in recorded order: from "a.Awake", "a.Start", "b.Start", the
  // suffix ".Start" gives the last two. The size check keeps the unsigned subtraction from
  // wrapping on shorter events.
  std::vector<std::string> Only(const std::string& suffix) const {
    std::vector<std::string> out;
    for (const auto& e : events_)
      if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
        out.push_back(e);
    return out;
  }

  Events events_;  // before the engine: its destructor still reports OnDestroy
  testing_support::TempDir temp_;
  DebugLog log_;
  DataDirectory files_;
  std::unique_ptr<SqlitePreferencesStore> prefs_;
  FakeClock clock_;
  Random random_;
  FakeAdService ads_;
  // Declared last so that it is destroyed first, while the services it holds pointers to still
  // exist.
  Engine engine_;
};

}  // namespace platform::engine_fixture
