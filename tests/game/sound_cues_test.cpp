// The game's sounds: each event asks for its own clip, as the window and the page hear it (the
// play counter both backends poll), and with the sound switched off nothing is asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/data/keys.h"
#include "game/economy/helpers_upgrade_handler.h"
#include "game/economy/weapon_upgrade_handler.h"
#include "game/product_target/test_click_on_object_script.h"
#include "kitchen_helpers.h"
#include "platform/engine/scene.h"
#include "platform/media/play_counter.h"
#include "platform/media/sound_clips.h"

namespace {

using testing_support::GameHarness;
using testing_support::HarnessOptions;
using Prefs = platform::PreferencesStore;
using namespace kitchen_test;

// The preset that every sound test here starts from. Only the sound switch varies, so a difference
// between the two sound tests comes from that switch alone.
HarnessOptions Kitchen(bool sound_on) {
  return testing_support::SavedKeys([sound_on](Prefs& p) {
    p.SetString(game::kLang, "en");
    p.SetInt(game::kSoundOn, sound_on ? 1 : 0);
    // Enough coins for the tool and the helper that the purchase rows buy. The row about a tool
    // the coins do not cover sets this back to 0.
    p.SetFloat(game::kMoney, 1e6f);
    p.SetFloat(game::kClickStrength, 3);
    // With a click strength of 3, a plain tap leaves 997 of the 1000 points, so it asks for "tap"
    // without "break". Rows that need a break lower product_hp themselves.
    p.SetFloat(game::kProdHp, 1000);
    p.SetInt(game::kAdProdsMultiplier, 1);
  });
}

// Both functions receive the game as an argument and capture nothing, so one table serves games
// with the sound on and off.
struct Event {
  const char* name;
  std::function<void(GameHarness&)> set_up;  // before the sounds are counted
  std::function<void(GameHarness&)> act;
  std::vector<std::string> clips;  // asked for, by name, in order
};

// Rows with an empty clip list are the near misses of their neighbours: 10 points of experience
// ask for "levelup", 9 ask for nothing.
const std::vector<Event>& Events() {
  // Built on the first call and kept until the program ends, so the references handed out here and
  // by Named stay valid.
  static const std::vector<Event> events = {
      {"a tap", [](GameHarness&) {}, [](GameHarness& g) { g.TapProduct(); }, {"tap"}},
      // "RestartUpgrade_1" 98 makes every tap a crit.
      {"a crit", [](GameHarness& g) { g.prefs().SetFloat(game::RestartUpgradeKey(1), 98); },
       [](GameHarness& g) { g.TapProduct(); }, {"crit", "tap"}},
      {"a tap that breaks the product",
       [](GameHarness& g) { g.Get<game::TestClickOnObjectScript>().product_hp = 2; },
       [](GameHarness& g) { g.TapProduct(); }, {"break", "tap"}},
      {"a helper's hit that breaks it",
       [](GameHarness& g) {
         // A helper's strength of 5 exceeds these 2 points, so its first hit breaks the product.
         // That hit has to land within the 50 frames of act: Asked runs one frame after set_up,
         // and a break heard there would be discarded.
         g.Get<game::TestClickOnObjectScript>().product_hp = 2;
         g.prefs().SetFloat(game::kHelpersStrength, 5);
       },
       [](GameHarness& g) { g.Frames(50); }, {"break"}},
      {"a tool bought", [](GameHarness&) {},
       [](GameHarness& g) { g.Get<game::WeaponUpgradeHandler>().UpgrWeapon(0); }, {"purchase"}},
      {"a helper hired", [](GameHarness&) {},
       [](GameHarness& g) { g.Get<game::HelpersUpgradeHandler>().UpgrHelper(0); }, {"purchase"}},
      {"a tool the coins do not cover", [](GameHarness& g) { g.prefs().SetFloat(game::kMoney, 0); },
       [](GameHarness& g) { g.Get<game::WeaponUpgradeHandler>().UpgrWeapon(0); }, {}},
      {"a filled order", [](GameHarness& g) { SetStock(g, 0, 1); },
       [](GameHarness& g) { g.Call("OrdersHandler.NewOrder"); }, {"order"}},
      {"an order not yet complete", [](GameHarness&) {},
       [](GameHarness& g) { g.Call("OrdersHandler.NewOrder"); }, {}},
      {"a new cooking level", [](GameHarness&) {},
       [](GameHarness& g) { g.Call("CoockingLevelHandler.IncrExp", 10); }, {"levelup"}},
      {"experience short of a level", [](GameHarness&) {},
       [](GameHarness& g) { g.Call("CoockingLevelHandler.IncrExp", 9); }, {}},
  };
  return events;
}

const Event& Named(std::string_view name) {
  for (const Event& e : Events())
    if (e.name == name) return e;
  // A name missing from the table fails the test instead of quietly running some other event.
  throw std::runtime_error("no event " + std::string(name));
}

// Finds the clips of one event by polling the same counter on both sides of act. The counter is
// new on each call, so a second call on the same game starts from an empty list.
std::vector<std::string> Asked(GameHarness& game, const Event& e) {
  platform::PlayCounter counter;
  e.set_up(game);
  // Lets the changes of set_up take effect before the baseline is taken.
  game.Frames(1);
  counter.Poll(*game.engine().scene());  // what was played before does not count
  e.act(game);
  game.Frames(1);
  counter.Poll(*game.engine().scene());
  return counter.clips();
}

TEST(SoundCues, EachEventAsksForItsOwnSound) {
  for (const Event& e : Events()) {
    SCOPED_TRACE(e.name);
    // A new game for each row, because rows alter money, stock and the product's points, which
    // would leak into the next one.
    GameHarness game(Kitchen(true));
    game.Frames(2);
    EXPECT_EQ(Asked(game, e), e.clips);
    // An unknown name yields the samples of "tap", as the last test shows, so a misspelled clip
    // would still make a sound. The index check catches it.
    for (const std::string& clip : e.clips) EXPECT_GE(platform::SoundClipIndex(clip), 0) << clip;
  }
}

TEST(SoundCues, WithTheSoundOffNothingIsAskedFor) {
  for (const Event& e : Events()) {
    SCOPED_TRACE(e.name);
    GameHarness game(Kitchen(false));
    game.Frames(2);
    EXPECT_EQ(Asked(game, e), std::vector<std::string>{});
  }
  // Switched off in the settings during play, and on again.
  GameHarness game(Kitchen(true));
  game.Frames(2);
  game.Call("SettingsHandler.ToggleSound");
  // Uses the running game rather than a saved setting, so the switch has to work without a
  // restart.
  EXPECT_EQ(Asked(game, Named("a new cooking level")), std::vector<std::string>{}) << "a level-up, switched off";
  game.Call("SettingsHandler.ToggleSound");
  EXPECT_EQ(Asked(game, Named("a tool bought")), std::vector<std::string>{"purchase"}) << "and on again";
}

// Every clip is a short sound of its own, made the same on every call.
TEST(SoundClips, EachClipIsShortAudibleAndItsOwn) {
  // Pins the order of the names as well as the set, since the vectors are compared element by
  // element.
  const auto& names = platform::SoundClipNames();
  ASSERT_EQ(names, (std::vector<std::string_view>{"tap", "break", "crit", "purchase", "order", "levelup"}));
  std::vector<std::vector<int16_t>> made;
  for (std::string_view name : names) {
    SCOPED_TRACE(std::string(name));
    const auto samples = platform::MakeSoundSamples(name, 44100);
    // 44100 / 50 is 882 samples, which is 20 ms at this rate.
    EXPECT_GT(samples.size(), 44100u / 50) << "at least 20 ms";
    EXPECT_LT(samples.size(), 44100u) << "under a second";
    int peak = 0;
    // Widened to int first, because the magnitude of -32768 does not fit in int16_t.
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 3000) << "audible";
    EXPECT_EQ(samples, platform::MakeSoundSamples(name, 44100));
    // Compares with each clip made before it, so over the six names all 15 pairs are checked.
    for (const auto& other : made) EXPECT_NE(samples, other);
    made.push_back(samples);
  }
  EXPECT_EQ(platform::MakeSoundSamples("no such clip", 44100), platform::MakeSoundSamples("tap", 44100));
}

}  // namespace
