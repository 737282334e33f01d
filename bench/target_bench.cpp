// The product target and the start of the SampleScene, through the headless harness: one frame
// with the helpers hitting, one tap, a scene start on an existing save, and the offline grant
// at three sizes (the grant's time must not grow with the number of drops).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "game/data/keys.h"
#include "game/effects/hit_effects.h"
#include "game/product_target/test_click_on_object_script.h"
#include "platform/prefs/preferences_store.h"
#include "platform/time/clock.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;
using testing_support::HarnessOptions;

// A save in mid game: some weapons and helpers, a few products unlocked.
HarnessOptions MidGame() {
  HarnessOptions o;
  o.background_writes = true;  // data files written off the main thread, as the app runs
  o.commit_each_write = false;  // a unit a frame, committed by the store's thread
  o.before_boot = [](platform::PreferencesStore& p, platform::DataDirectory&) {
    p.SetInt(game::kAdProdsMultiplier, 1);
    p.SetInt(game::kHatLevel, 3);
    p.SetFloat(game::kMoney, 5000);
    p.SetFloat(game::kClickStrength, 40);
    for (int i = 0; i < 6; ++i) p.SetInt(game::WeaponLvlKey(i), 12 - i);
    for (int i = 0; i < 4; ++i) p.SetInt(game::HelperLvlKey(i), 8 - i);
    p.SetFloat(game::kHelpersStrength, 500);
  };
  return o;
}

// One headless frame while the helpers hit (a hit every 46th frame, with its save and, now and
// then, a destroyed product and its drop).
void BM_SceneFrameWithHelpers(benchmark::State& state) {
  GameHarness game(MidGame());
  for (auto _ : state) game.Frames(1);
}
BENCHMARK(BM_SceneFrameWithHelpers);

// One headless frame while damage numbers float: the helpers hit as above, and every sixth frame
// a tap's numbers start (a crit now and then), every 45th a product's burst and drop, so about a
// dozen numbers, sparks and drops move at every frame. The taps' own saves are timed by BM_Tap.
void BM_SceneFrameWithFloatingNumbers(benchmark::State& state) {
  GameHarness game(MidGame());
  auto& fx = game.Get<game::HitEffects>();
  platform::Rect product = game.Object("MainScreen/Product").WorldRect();
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    if (frame % 6 == 0) fx.Tapped(product.cx(), product.cy(), 40, frame % 30 == 0);
    if (frame % 45 == 0) fx.Broke("emoji:1F95A", 2);
    game.Frames(1);
  }
  state.counters["moving"] = fx.busy();
}
BENCHMARK(BM_SceneFrameWithFloatingNumbers);

// One frame with nothing to do for the target: no helpers hired.
void BM_SceneFrameIdle(benchmark::State& state) {
  GameHarness game;
  for (auto _ : state) game.Frames(1);
}
BENCHMARK(BM_SceneFrameIdle);

// One tap on the product through the hit test (hit points saved on every tap).
void BM_Tap(benchmark::State& state) {
  HarnessOptions o = MidGame();
  auto base = o.before_boot;
  o.before_boot = [base](platform::PreferencesStore& p, platform::DataDirectory& f) {
    base(p, f);
    p.SetFloat(game::kHelpersStrength, 0);
    p.SetFloat(game::kProdHp, 3e9f);
  };
  GameHarness game(o);
  for (auto _ : state) {
    game.TapProduct();
    game.prefs().CommitChanges();  // its unit handed to the store's thread, as a frame's end does
  }
}
BENCHMARK(BM_Tap)->UseRealTime();

// A tap that destroys the product: counters, the drop and its product file, new hit points.
void BM_TapDestroying(benchmark::State& state) {
  HarnessOptions o = MidGame();
  auto base = o.before_boot;
  o.before_boot = [base](platform::PreferencesStore& p, platform::DataDirectory& f) {
    base(p, f);
    p.SetFloat(game::kHelpersStrength, 0);
    p.SetFloat(game::kClickStrength, 1e9f);
  };
  GameHarness game(o);
  for (auto _ : state) {
    game.TapProduct();
    game.prefs().CommitChanges();
  }
}
BENCHMARK(BM_TapDestroying)->UseRealTime();

// The start of the scene on an existing save: build, Awake and Start of every component (the
// catalogs read their 75 files), and the first frame.
void BM_SceneStartOnExistingSave(benchmark::State& state) {
  GameHarness game(MidGame());
  for (auto _ : state) game.Reload();
}
BENCHMARK(BM_SceneStartOnExistingSave)->UseRealTime()->Unit(benchmark::kMillisecond);

// The offline step paying `drops` drops over the unlocked products (one file write each).
void BM_OfflineGrant(benchmark::State& state) {
  const double drops = static_cast<double>(state.range(0));
  HarnessOptions o = MidGame();
  GameHarness game(o);
  auto& target = game.Get<game::TestClickOnObjectScript>();
  // drops = strength x 0.75 x 10800 s / 10 hit points
  const float strength = static_cast<float>(drops * 10 / (0.75 * 10800));
  uint64_t granted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::LocalTime away = game.clock().Now();
    away.utc -= std::chrono::seconds(10800);
    game.prefs().SetString(game::kLastSession, platform::FormatLocalTime(away));
    game.prefs().SetFloat(game::kHelpersStrength, strength);
    target.product_hp = 10;
    state.ResumeTiming();
    target.OfflineTime();
    ++granted;
  }
  state.counters["drops"] = drops;
}
BENCHMARK(BM_OfflineGrant)->Arg(1000)->Arg(1000000)->Arg(1000000000000)->UseRealTime();

}  // namespace
