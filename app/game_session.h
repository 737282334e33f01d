// GameSession: the services of one tapkitchen process on one data directory, and the engine that
// plays the SampleScene on them. The window, screenshot, headless and script modes all build on
// it; tests of the app use it as the process would.
//
//   std::string error;
//   auto session = GameSession::Open(SessionConfig::From(options), &error);   // nullptr: exit 2
//   session->Boot();
//   session->RunFrame(1.0f / 60);
//   session->Relaunch(3600);        // quit, an hour passes (fake clock), a new process starts
#pragma once

#include <ostream>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/app_options.h"
#include "app/save_trace.h"
#include "game/kitchen_state.h"
#include "platform/ads/ad_service.h"
#include "platform/engine/engine.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/saved_store.h"
#include "platform/random/random.h"
#include "platform/save/backup_shelf.h"
#include "platform/save/directory_save_access.h"
#include "platform/save/save_keeper.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/data_directory_lock.h"
#include "platform/time/clock.h"

namespace app {

enum class AdMode {
  Disabled,  // every request fails at the next frame (--no-ads, headless, scripts)
  Local,     // the desktop's offline stand-in that shows its own placeholder (the window)
  Fake,      // loads succeed, shows complete: scripts that want the ads' happy path
};

struct SessionConfig {
  std::filesystem::path data_dir;  // empty: DataDirectory::DefaultRoot()
  uint64_t seed = 1;
  bool dev = false;
  std::string ad_game_id = kDefaultAdGameId;
  AdMode ads = AdMode::Disabled;
  platform::LogLevel log_level = platform::LogLevel::Warn;
  bool capture_log = false;
  // A clock that moves only with the frames, starting at this moment (scripts); nullopt: the
  // machine's clock.
  std::optional<platform::LocalTime> fake_clock_start;
  // Frames whose changes the save commits as one (platform/prefs/grouped_commit_store.h):
  // 1, one commit a frame, as the window plays; more only for a headless run that plays much
  // faster than a player and needs the save complete on disk only now and then (and at quit).
  int64_t frames_per_commit = 1;
  // The hit and level-up effects (floating numbers, bursts, the flourish): only how the game
  // looks, so a run nobody watches may go without them and plays the same.
  bool effects = true;
  // The system asks for less motion (the page's prefers-reduced-motion; the window never does):
  // the hit effects show as still marks unless the player's setting says otherwise.
  bool system_reduces_motion = false;
  // The game's version as the settings panel shows it; empty: no version label. The window shows
  // the commit too; scripts and screenshots only the version, so that their output stays the same
  // from one commit to the next.
  std::string version;

  // The settings of the command line. `windowed` picks the local ad stand-in unless --no-ads.
  static SessionConfig From(const AppOptions& options, bool windowed);
};

class GameSession {
 public:
  // Prepares the data directory, takes its lock (one copy of the game per save) and opens the
  // preferences store, which then commits each frame's keys and data files as one unit on a
  // background thread; nullptr with a one-line reason (exit code 2) when there is no data
  // directory, it cannot be created or written, another copy holds it, or the store must not or
  // cannot be opened.
  static std::unique_ptr<GameSession> Open(SessionConfig config, std::string* error);
  // A booted session for a script or a screenshot: the log captured, a clock that moves only with
  // the frames (starting now). nullptr after printing the reason to `err`.
  static std::unique_ptr<GameSession> OpenScripted(const AppOptions& options, bool windowed,
                                                   std::ostream& err);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Loads the SampleScene: Awake and Start of every component; what they saved is committed at
  // once, or with the first frame (platform::BootUnit).
  void Boot(platform::BootUnit unit = platform::BootUnit::Now);
  // One frame of `dt` seconds; a fake clock moves with it.
  void RunFrame(float dt);
  // Frames of 1/60 s for `seconds` of game time (the last one shorter when needed).
  void RunFor(double seconds);
  // The player quits: pause, quit, the scene is destroyed. The session can then only Relaunch.
  void Quit();
  bool running() const { return engine_ != nullptr && !quit_; }
  // Quit as a player would (when still running), let `seconds_away` pass on a fake clock, then
  // start as a new process on the same data directory: store reopened, a new kitchen state, a
  // new engine, boot. False with a reason when the store cannot be reopened.
  bool Relaunch(double seconds_away, std::string* error);

  // Commits what the game changed so far and waits until it is on disk; false when it cannot be.
  bool SaveNow();
  // The crash tests' trace (save_trace.h): a script command about to run.
  void TraceMark(std::string_view text) {
    if (trace_) trace_->Mark(text);
  }

  // Takes effect for the next Relaunch (the ad service belongs to the process).
  void SetAdMode(AdMode mode) { config_.ads = mode; }

  const SessionConfig& config() const { return config_; }
  platform::Engine& engine() { return *engine_; }
  platform::PreferencesStore& prefs() { return *prefs_; }
  platform::DataDirectory& files() { return *files_; }
  platform::DebugLog& log() { return *log_; }
  platform::Random& random() { return random_; }
  platform::Clock& clock() { return *clock_; }
  // The fake clock of a script session; nullptr on the machine's clock.
  platform::FakeClock* fake_clock() { return fake_clock_; }
  platform::AdService& ads() { return *ads_; }
  // The kitchen's state of the running game (a new one at each Relaunch).
  game::KitchenState& state() { return *state_; }
  // Backups, export and import of this session's save.
  platform::SaveKeeper& saves() { return *keeper_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }

 private:
  explicit GameSession(SessionConfig config);
  bool OpenStore(std::string* error);
  void CloseStore();
  void TraceLastUnit();
  void MakeAdService();
  void MakeEngine();

  SessionConfig config_;
  std::filesystem::path data_dir_;
  std::unique_ptr<platform::DebugLog> log_;
  std::unique_ptr<platform::Clock> clock_;
  platform::FakeClock* fake_clock_ = nullptr;
  platform::Random random_;
  std::unique_ptr<platform::DataDirectoryLock> lock_;
  std::unique_ptr<platform::DataDirectory> files_;
  std::unique_ptr<platform::PreferencesStore> prefs_;
  platform::SavedStore* save_ = nullptr;  // the platform's save: prefs_, or what it wraps
  std::unique_ptr<platform::BackupShelf> shelf_;
  std::unique_ptr<platform::DirectorySaveAccess> save_access_;
  std::unique_ptr<platform::SaveKeeper> keeper_;
  std::unique_ptr<platform::AdService> ads_;
  // Before the engine, so the scene it builds on goes first.
  std::unique_ptr<game::KitchenState> state_;
  std::unique_ptr<platform::Engine> engine_;
  std::unique_ptr<SaveTrace> trace_ = SaveTrace::FromEnvironment();
  bool quit_ = false;
};

}  // namespace app
