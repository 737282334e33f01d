// GameHarness: boots the real SampleScene headless on a temporary data directory with a fixed
// seed, a FakeClock and a FakeAdService, and lets a test play it like a player:
//
//   GameHarness game;                 // new save, scene started
//   game.TapProduct(); game.Frames(60);
//   game.Click("MainScreen/WeaponsButton");
//   game.Relaunch(3600);              // quit, an hour passes, a new process starts on the save
//
// Relaunch() stands for a new process (a new kitchen state, the save kept); Reload() is a scene
// reload within the same process (the same kitchen state).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/kitchen_state.h"
#include "game/scene/scene_context.h"
#include "platform/ads/fake_ad_service.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/random/random.h"
#include "platform/save/backup_shelf.h"
#include "platform/save/directory_save_access.h"
#include "platform/save/save_keeper.h"
#include "platform/storage/data_directory.h"
#include "platform/time/clock.h"

namespace testing_support {

// A fresh temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::filesystem::path& path);

struct HarnessOptions {
  uint64_t seed = 1;
  game::SceneOptions scene;
  bool boot = true;                 // start the scene in the constructor
  bool auto_load_ads = true;        // the fake ad service answers every load with "loaded"
  bool background_writes = false;   // data files written by a background thread, as the app does
  bool backups = false;             // rolling backups in backups/, as the app keeps them
  // Every write of the store tried on the disk before it returns, for tests that open the save
  // afresh while the game runs or look for a failed write at once; false: a unit a frame, handed
  // to the store's thread at the frame's end, as the app commits.
  bool commit_each_write = true;
  // Files or keys to put in place before the first boot.
  std::function<void(platform::PreferencesStore&, platform::DataDirectory&)> before_boot;
};

// Options for a game whose save holds what `keys` writes, before its first boot.
HarnessOptions SavedKeys(std::function<void(platform::PreferencesStore&)> keys);

class GameHarness {
 public:
  explicit GameHarness(HarnessOptions options = {});
  // Reuses an existing data directory (a second process on the same save).
  GameHarness(std::filesystem::path data_dir, HarnessOptions options);
  ~GameHarness();

  void Boot();
  void Frames(int n, float dt = 1.0f / 60);
  void Wait(double seconds, float dt = 1.0f / 60);

  // Input as a player gives it.
  bool Tap(std::string_view path);
  bool TapProduct();
  bool Click(std::string_view path);   // a Button click: nothing when disabled or hidden
  void Call(std::string_view operation, std::optional<int> arg = std::nullopt);
  void Drag(std::string_view path, const std::vector<float>& dx_steps);
  void Key(std::string_view key);

  void Pause(bool paused);
  // Quit as a player would, let `seconds_away` pass, then start a new process on the same save.
  // `while_away` may change the clock further (its time zone) before the start.
  void Relaunch(double seconds_away = 0,
                const std::function<void(platform::FakeClock&)>& while_away = {});
  // A scene reload in the same process, carried out at the end of one frame.
  void Reload();

  // Reading the scene.
  platform::GameObject& Object(std::string_view path);
  platform::GameObject* TryObject(std::string_view path);
  std::string TextOf(std::string_view path);
  bool Active(std::string_view path);
  // A component's scene field, e.g. Field("MoneyHandler", "money_text") or with an index.
  platform::GameObject& Field(std::string_view component, std::string_view field,
                              std::optional<std::size_t> index = std::nullopt);
  std::string FieldText(std::string_view component, std::string_view field,
                        std::optional<std::size_t> index = std::nullopt);
  template <class T>
  T& Get() {
    T* c = engine().scene()->FindComponent<T>();
    if (!c) throw std::runtime_error("no component " + std::string(T::kClassName));
    return *c;
  }

  platform::Engine& engine() { return *engine_; }
  platform::PreferencesStore& prefs() { return *prefs_; }
  platform::DataDirectory& files() { return *files_; }
  platform::FakeClock& clock() { return clock_; }
  platform::FakeAdService& ads() { return ads_; }
  platform::DebugLog& log() { return log_; }
  platform::Random& random() { return random_; }
  // The kitchen's state of the running game: the catalogs, the run, the redraw requests.
  game::KitchenState& state() { return *state_; }
  // With `backups`: the session's backups, export and import.
  platform::SaveKeeper& saves() { return *keeper_; }
  std::vector<std::string> TakeLog() { return log_.TakeCaptured(); }
  bool LogContains(std::string_view text) const;
  const std::filesystem::path& data_dir() const { return data_dir_; }

 private:
  void MakeEngine();

  std::unique_ptr<TempDir> temp_;
  std::filesystem::path data_dir_;
  HarnessOptions options_;
  platform::DebugLog log_;
  platform::FakeClock clock_;
  platform::Random random_;
  platform::FakeAdService ads_;
  std::unique_ptr<platform::DataDirectory> files_;
  std::unique_ptr<platform::SqlitePreferencesStore> prefs_;
  std::unique_ptr<platform::BackupShelf> shelf_;
  std::unique_ptr<platform::DirectorySaveAccess> save_access_;
  std::unique_ptr<platform::SaveKeeper> keeper_;
  std::unique_ptr<game::KitchenState> state_;
  std::unique_ptr<platform::Engine> engine_;
};

}  // namespace testing_support
