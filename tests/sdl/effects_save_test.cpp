// The effects only show: the same play (taps, crits, helper hits, broken products, a level-up)
// leaves every saved key and every data file exactly the same whether the effects are there and
// drawn every frame, or not made at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "game/data/keys.h"
#include "platform/engine/scene.h"
#include "platform/prefs/preferences_store.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/storage/data_directory.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;

// Every key with its type and value, and every data file with its content.
std::map<std::string, std::string> SavedState(GameHarness& game) {
  std::map<std::string, std::string> out;
  auto& prefs = game.prefs();
  for (const std::string& key : prefs.Keys()) {
    std::ostringstream v;
    switch (*prefs.TypeOf(key)) {
      case platform::PrefType::Int: v << "int " << prefs.GetInt(key); break;
      case platform::PrefType::Float: v << "float " << prefs.GetFloat(key); break;
      case platform::PrefType::Text: v << "text " << prefs.GetString(key); break;
    }
    out["key " + key] = v.str();
  }
  game.files().Flush();
  for (const auto& entry : std::filesystem::directory_iterator(game.data_dir())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("prefs.sqlite3", 0) == 0) continue;  // the store, compared key by key above
    std::ifstream in(entry.path(), std::ios::binary);
    out["file " + name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

std::map<std::string, std::string> Play(bool effects) {
  testing_support::HarnessOptions o;
  o.seed = 42;
  o.scene.effects = effects;
  o.before_boot = [](platform::PreferencesStore& p, platform::DataDirectory&) {
    p.SetInt(game::kAdProdsMultiplier, 1);
    p.SetFloat(game::kClickStrength, 4);
    p.SetFloat(game::kHelpersStrength, 3);
    p.SetFloat(game::RestartUpgradeKey(1), 30);  // plenty of crits
    p.SetFloat(game::kProdsSmashedFixed, 5);
  };
  GameHarness game(o);
  platform::sdl::OffscreenCanvas canvas(0.5f);
  auto frame = [&] {
    game.Frames(1);
    if (effects) canvas.Draw(*game.engine().scene(), true);
  };
  for (int i = 0; i < 90; ++i) {
    game.TapProduct();
    frame();
    frame();
  }
  game.Call("CoockingLevelHandler.IncrExp", 12);  // level 1
  for (int i = 0; i < 120; ++i) frame();
  EXPECT_GT(game.prefs().GetFloat(game::kProdsSmashed), 3) << "products broke";
  return SavedState(game);
}

TEST(EffectsKeepTheSave, APlayWithEffectsDrawnSavesExactlyWhatOneWithoutThemSaves) {
  ::unsetenv("DISPLAY");
  const auto with = Play(true);
  const auto without = Play(false);
  ASSERT_FALSE(without.empty());
  for (const auto& [what, value] : without) {
    auto it = with.find(what);
    ASSERT_NE(it, with.end()) << what << " is missing when the effects are drawn";
    EXPECT_EQ(it->second, value) << what;
  }
  EXPECT_EQ(with.size(), without.size()) << "the effects add nothing to the save";
}

}  // namespace
