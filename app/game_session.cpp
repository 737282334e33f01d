#include "app/game_session.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <utility>

#include "game/data/keys.h"
#include "game/data/save_check.h"
#include "game/effects/level_up_flourish.h"
#include "game/scene/sample_scene.h"
#include "platform/ads/disabled_ad_service.h"
#include "platform/ads/fake_ad_service.h"
#include "platform/ads/local_ad_service.h"
#include "platform/prefs/grouped_commit_store.h"
#include "platform/prefs/platform_save.h"

namespace app {

namespace {

// The ad stand-in for scripts that want ads to work: every load is answered "loaded" and every
// show is answered "completed", one frame later, as a network would.
class AnsweringAdService final : public platform::AdService {
 public:
  void Initialize(std::string_view game_id, bool test_mode,
                  platform::AdInitListener* listener) override {
    fake_.Initialize(game_id, test_mode, listener);
    fake_.AnswerInitialized(true);
  }
  void Load(std::string_view unit, platform::AdLoadListener* listener) override {
    fake_.Load(unit, listener);
  }
  void Show(std::string_view unit, platform::AdShowListener* listener) override {
    fake_.Show(unit, listener);
    fake_.AnswerShown(unit, platform::AdCompletion::Completed);
  }
  void DispatchPending(double frame_seconds) override { fake_.DispatchPending(frame_seconds); }
  void Forget(const void* listener) override { fake_.Forget(listener); }

  AnsweringAdService() { fake_.auto_load = true; }

 private:
  platform::FakeAdService fake_;
};

// A switch of the environment that only tests set.
bool TestSwitch(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::string_view(v) != "0";
}

}  // namespace

SessionConfig SessionConfig::From(const AppOptions& options, bool windowed) {
  SessionConfig c;
  c.data_dir = options.data_dir;
  c.seed = options.seed;
  c.dev = options.dev;
  c.ad_game_id = options.ad_game_id;
  c.ads = (windowed && !options.no_ads) ? AdMode::Local : AdMode::Disabled;
  c.log_level = options.log_level_value;
  c.version = TK_VERSION;
  return c;
}

GameSession::GameSession(SessionConfig config)
    : config_(std::move(config)), random_(config_.seed) {
  data_dir_ = config_.data_dir.empty() ? platform::DataDirectory::DefaultRoot() : config_.data_dir;
  log_ = std::make_unique<platform::DebugLog>(config_.log_level);
  if (config_.capture_log) log_->SetCapture(true);
  if (config_.fake_clock_start) {
    auto fake = std::make_unique<platform::FakeClock>(*config_.fake_clock_start);
    fake_clock_ = fake.get();
    clock_ = std::move(fake);
  } else {
    clock_ = std::make_unique<platform::SystemClock>();
  }
}

GameSession::~GameSession() {
  engine_.reset();
  TraceLastUnit();
  if (files_) files_->UseJournal(nullptr);
  CloseStore();
  shelf_.reset();  // writes the backups still waiting
}

std::unique_ptr<GameSession> GameSession::OpenScripted(const AppOptions& options, bool windowed,
                                                       std::ostream& err) {
  SessionConfig config = SessionConfig::From(options, windowed);
  config.capture_log = true;
  config.fake_clock_start = platform::SystemClock().Now();
  std::string error;
  auto session = Open(config, &error);
  if (!session) {
    err << "tapkitchen: " << error << "\n";
    return nullptr;
  }
  session->Boot();
  return session;
}

std::unique_ptr<GameSession> GameSession::Open(SessionConfig config, std::string* error) {
  std::unique_ptr<GameSession> session(new GameSession(std::move(config)));
  if (session->data_dir_.empty()) {
    if (error)
      *error = platform::DataDirectory::kNoDefaultRoot;
    return nullptr;
  }
  session->files_ = std::make_unique<platform::DataDirectory>(session->data_dir_, *session->log_);
  // A file of the save the system would not let the game read (no file handles, an I/O error)
  // is not damaged, and playing on would save a rebuilt record over it: the process stops at
  // once, as a kill would, so what is on disk stays the whole save it was.
  session->files_->OnUnreadable([](const std::string& line) {
    const std::string text = "tapkitchen: " + line + "\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    std::_Exit(2);
  });
  std::string why;
  if (!session->files_->Prepare(&why)) {
    if (error) *error = "data directory " + session->data_dir_.string() + ": " + why;
    return nullptr;
  }
  if (platform::PlatformLocksDataDirectory()) {
    session->lock_ = platform::DataDirectoryLock::Acquire(session->data_dir_, &why);
    if (!session->lock_) {
      if (error) *error = why;
      return nullptr;
    }
  }
  session->shelf_ = platform::OpenPlatformShelf(session->data_dir_, *session->log_);
  if (!session->OpenStore(error)) return nullptr;
  session->MakeAdService();
  session->MakeEngine();
  return session;
}

bool GameSession::OpenStore(std::string* error) {
  files_->UseJournal(nullptr);
  auto save = platform::OpenPlatformSave(*files_, *log_, error);
  if (!save) return false;
  save_ = save.get();
  if (config_.frames_per_commit > 1)
    prefs_ = std::make_unique<platform::GroupedCommitStore>(std::move(save), config_.frames_per_commit);
  else
    prefs_ = std::move(save);
  // Each frame's keys and data files reach the disk together, committed and written by the
  // store's sink, so an action is saved whole or not at all and a frame never waits for the
  // disk.
  // TK_TEST_NO_JOURNAL: the files written apart from the keys, as before the journal; only the
  // crash tests set it, to show that they catch the mixed saves this makes.
  if (!TestSwitch("TK_TEST_NO_JOURNAL")) files_->UseJournal(save_);
  else files_->StartBackgroundWrites();
  if (shelf_) {
    // The backups are written on the store's thread, after the units handed over before them,
    // so a session keeps no thread for them.
    shelf_->SetWorker([save = save_](std::function<void()> job) { save->RunAfterUnits(std::move(job)); });
    save_access_ = std::make_unique<platform::DirectorySaveAccess>(*save_, *files_);
    keeper_ = std::make_unique<platform::SaveKeeper>(*save_access_, *shelf_, *clock_, game::CheckSave);
  }
  if (trace_) {
    trace_->State(*prefs_, *files_);
    save_->SetUnitObserver([this] { trace_->State(*prefs_, *files_); });
  }
  return true;
}

void GameSession::TraceLastUnit() {
  // The store commits what is left as it closes, with its observer already gone: the crash
  // tests' trace gets that last state here, while the files' pending contents are still seen.
  if (!trace_ || !save_) return;
  save_->SetUnitObserver(nullptr);
  trace_->State(*prefs_, *files_);
}

void GameSession::CloseStore() {
  keeper_.reset();
  save_access_.reset();
  save_ = nullptr;
  prefs_.reset();  // its thread writes the backups handed to it before it stops
  if (shelf_) shelf_->SetWorker(nullptr);
}

void GameSession::MakeAdService() {
  switch (config_.ads) {
    case AdMode::Fake:
      ads_ = std::make_unique<AnsweringAdService>();
      return;
    case AdMode::Local: {
      platform::LocalAdService::Settings settings;
      // The cards speak the player's language, read at each show as every text of the game is.
      settings.english = [this] { return prefs_ && prefs_->GetString(game::kLang) == "en"; };
      // A level-up's interstitial comes after the level-up's flourish.
      settings.interstitial_lead_seconds = game::LevelUpFlourish::kSeconds;
      ads_ = std::make_unique<platform::LocalAdService>(std::move(settings));
      return;
    }
    case AdMode::Disabled:
      ads_ = std::make_unique<platform::DisabledAdService>();
      return;
  }
}

void GameSession::MakeEngine() {
  // A new process's state: the one of the run before goes with its engine.
  state_ = std::make_unique<game::KitchenState>();
  engine_ = std::make_unique<platform::Engine>(platform::Services{
      prefs_.get(), files_.get(), clock_.get(), &random_, log_.get(), ads_.get(), keeper_.get()});
  game::SceneOptions scene;
  scene.dev_tools = config_.dev;
  scene.ad_game_id = config_.ad_game_id;
  scene.effects = config_.effects;
  scene.system_reduces_motion = config_.system_reduces_motion;
  scene.version = config_.version;
  game::RegisterSampleScene(*engine_, *state_, scene);
  quit_ = false;
}

void GameSession::Boot(platform::BootUnit unit) { engine_->Boot(game::kSampleScene, unit); }

void GameSession::RunFrame(float dt) {
  if (!running()) return;
  if (fake_clock_) fake_clock_->Advance(dt);
  engine_->RunFrame(dt);
}

void GameSession::RunFor(double seconds) {
  constexpr double kFrame = 1.0 / 60;
  // Whole frames, counted so that rounding of the sum cannot add or drop one.
  const auto whole = static_cast<int64_t>(seconds / kFrame + 1e-9);
  for (int64_t i = 0; i < whole && running(); ++i) RunFrame(static_cast<float>(kFrame));
  const double rest = seconds - static_cast<double>(whole) * kFrame;
  if (rest > 1e-9 && running()) RunFrame(static_cast<float>(rest));
}

void GameSession::Quit() {
  if (!running()) return;
  engine_->Quit();
  prefs_->Checkpoint();
  files_->Flush();
  if (shelf_) shelf_->Wait();  // the backup of the quit
  quit_ = true;
}

bool GameSession::SaveNow() { return save_->WaitForDisk(); }

bool GameSession::Relaunch(double seconds_away, std::string* error) {
  Quit();
  engine_.reset();
  ads_.reset();
  TraceLastUnit();
  files_->UseJournal(nullptr);
  CloseStore();
  if (fake_clock_ && seconds_away > 0) fake_clock_->Advance(seconds_away);
  if (!OpenStore(error)) return false;
  MakeAdService();
  MakeEngine();
  Boot();
  return true;
}

}  // namespace app
