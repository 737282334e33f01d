/*
 * Builds a game around an in-process engine and drives it frame by frame on a clock that moves
 * only when told to. Both constructors and Relaunch go through MakeEngine, which opens the
 * storage, hands raw pointers to it to a new engine, registers the scene and boots it if asked.
 * The clock, random source, log and ad service belong to the harness and outlive each engine,
 * while the kitchen state, data files and preferences store are made anew. Lookups that find
 * nothing throw, so a wrong path ends a test at once instead of passing quietly.
 */
#include "support/game_harness.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "game/data/save_check.h"
#include "game/scene/sample_scene.h"
#include "platform/engine/scene_fields.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace testing_support {

// Binary mode keeps the bytes as they are on disk; a failed open inserts nothing into the stream,
// which gives the empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace fs = std::filesystem;

TempDir::TempDir() {
  // The process id separates test processes running at once, and the counter separates directories
  // made within one process even when two read the same clock tick.
  static std::atomic<int> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = fs::temp_directory_path() /
          ("tapkitchen-test-" + std::to_string(::getpid()) + "-" + std::to_string(stamp) + "-" +
           std::to_string(counter++));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

namespace {
platform::LocalTime StartTime() {
  // A fixed moment, so tests replay exactly: 2026-06-01 12:00:00 +0300.
  platform::LocalTime t;
  // This is 09:00 UTC; the offset of 10800 s below makes it 12:00 local.
  t.utc = std::chrono::sys_seconds{std::chrono::seconds{1780304400}};
  t.utc_offset_seconds = 3 * 3600;
  return t;
}
}  // namespace

// The initialisers rely on the order the members are declared in: temp_ must exist before
// data_dir_ is taken from it, and options_ before its seed is read.
GameHarness::GameHarness(HarnessOptions options)
    : temp_(std::make_unique<TempDir>()), data_dir_(temp_->path() / "data"),
      options_(std::move(options)), log_(platform::LogLevel::Off), clock_(StartTime()),
      random_(options_.seed) {
  MakeEngine();
}

// temp_ stays null here, so the directory is left in place when the harness goes.
GameHarness::GameHarness(fs::path data_dir, HarnessOptions options)
    : data_dir_(std::move(data_dir)), options_(std::move(options)),
      log_(platform::LogLevel::Off), clock_(StartTime()), random_(options_.seed) {
  MakeEngine();
}

GameHarness::~GameHarness() {
  // The engine goes first because it holds raw pointers to the rest, then the keeper, which was
  // built on save_access_ and shelf_.
  engine_.reset();
  keeper_.reset();
  save_access_.reset();
  prefs_.reset();
  shelf_.reset();
}

void GameHarness::MakeEngine() {
  log_.SetCapture(true);
  ads_.auto_load = options_.auto_load_ads;
  state_ = std::make_unique<game::KitchenState>();  // as a new process starts
  files_ = std::make_unique<platform::DataDirectory>(data_dir_, log_);
  std::string error;
  if (!files_->Prepare(&error)) throw std::runtime_error("data directory: " + error);
  if (options_.background_writes) files_->StartBackgroundWrites();
  prefs_ = platform::SqlitePreferencesStore::Open(data_dir_ / "prefs.sqlite3", log_, &error);
  if (!prefs_) throw std::runtime_error("preferences store: " + error);
  prefs_->SetCommitEachWrite(options_.commit_each_write);
  if (options_.backups) {
    // The shelf is kept across a Relaunch, so it is made only the first time.
    if (!shelf_) shelf_ = std::make_unique<platform::BackupShelf>(data_dir_, log_);
    save_access_ = std::make_unique<platform::DirectorySaveAccess>(*prefs_, *files_);
    keeper_ = std::make_unique<platform::SaveKeeper>(*save_access_, *shelf_, clock_, game::CheckSave);
  }
  // Without backups keeper_ is empty and the engine gets a null pointer for it.
  engine_ = std::make_unique<platform::Engine>(platform::Services{
      prefs_.get(), files_.get(), &clock_, &random_, &log_, &ads_, keeper_.get()});
  game::RegisterSampleScene(*engine_, *state_, options_.scene);
  if (options_.before_boot) {
    options_.before_boot(*prefs_, *files_);
    // Cleared after one use, so a Relaunch doesn't write the starting keys over the progress it is
    // meant to keep.
    options_.before_boot = nullptr;
  }
  if (options_.boot) Boot();
}

void GameHarness::Boot() {
  if (!engine_->Boot(game::kSampleScene)) throw std::runtime_error("SampleScene not registered");
}

void GameHarness::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) {
    // The clock moves first, so code run in the frame already sees the time at its end.
    clock_.Advance(dt);
    engine_->RunFrame(dt);
  }
}

void GameHarness::Wait(double seconds, float dt) {
  // Rounds to the nearest frame: 1 s at the default step comes to just under 60, because the float
  // 1/60 is slightly large, and plain truncation would run 59.
  int n = static_cast<int>(seconds / dt + 0.5);
  Frames(n, dt);
}

bool GameHarness::Tap(std::string_view path) { return engine_->Tap(Object(path)); }

bool GameHarness::TapProduct() {
  auto* target = engine_->scene()->FindComponent("TestClickOnObjectScript");
  if (!target) throw std::runtime_error("no TestClickOnObjectScript in the scene");
  return engine_->Tap(target->gameObject());
}

bool GameHarness::Click(std::string_view path) {
  auto* button = Object(path).GetComponent<platform::Button>();
  if (!button) throw std::runtime_error("no Button at " + std::string(path));
  return button->Click();
}

void GameHarness::Call(std::string_view operation, std::optional<int> arg) {
  auto result = engine_->scene()->Call(operation, arg);
  if (!result.ok) throw std::runtime_error(result.error);
}

void GameHarness::Drag(std::string_view path, const std::vector<float>& dx_steps) {
  engine_->Drag(Object(path), dx_steps);
}

void GameHarness::Key(std::string_view key) { engine_->KeyDown(key); }

void GameHarness::Pause(bool paused) { engine_->Pause(paused); }

// The engine quits while its services still exist, and they are released before MakeEngine opens
// the same directory again. The clock jumps with no engine alive, so no frame runs for the time
// away. The random source continues its sequence and isn't reseeded.
void GameHarness::Relaunch(double seconds_away,
                           const std::function<void(platform::FakeClock&)>& while_away) {
  engine_->Quit();
  engine_.reset();
  if (shelf_) shelf_->Wait();
  keeper_.reset();
  save_access_.reset();
  prefs_.reset();
  files_.reset();
  clock_.Advance(seconds_away);
  if (while_away) while_away(clock_);
  // A harness built with boot off also starts its scene from here on.
  options_.boot = true;
  MakeEngine();
}

void GameHarness::Reload() {
  engine_->LoadScene(game::kSampleScene);
  // This frame also advances the clock by 1/60 s.
  Frames(1);
}

platform::GameObject* GameHarness::TryObject(std::string_view path) {
  return engine_->scene() ? engine_->scene()->Find(path) : nullptr;
}

platform::GameObject& GameHarness::Object(std::string_view path) {
  auto* o = TryObject(path);
  if (!o) throw std::runtime_error("no object at " + std::string(path));
  return *o;
}

std::string GameHarness::TextOf(std::string_view path) {
  auto* t = Object(path).GetComponent<platform::Text>();
  if (!t) throw std::runtime_error("no Text at " + std::string(path));
  return t->text();
}

bool GameHarness::Active(std::string_view path) { return Object(path).activeInHierarchy(); }

platform::GameObject& GameHarness::Field(std::string_view component, std::string_view field,
                                         std::optional<std::size_t> index) {
  auto* c = engine_->scene()->FindComponent(component);
  if (!c) throw std::runtime_error("no component " + std::string(component));
  auto* o = c->fields().Get(field, index);
  if (!o) throw std::runtime_error("no field " + std::string(component) + "." + std::string(field));
  return *o;
}

std::string GameHarness::FieldText(std::string_view component, std::string_view field,
                                   std::optional<std::size_t> index) {
  auto* t = Field(component, field, index).GetComponent<platform::Text>();
  if (!t) throw std::runtime_error("field is not a label: " + std::string(field));
  return t->text();
}

bool GameHarness::LogContains(std::string_view text) const {
  // Lines are searched one at a time, so text running across two of them isn't found.
  for (const auto& line : log_.captured())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

HarnessOptions SavedKeys(std::function<void(platform::PreferencesStore&)> keys) {
  HarnessOptions o;
  o.before_boot = [keys = std::move(keys)](platform::PreferencesStore& p, platform::DataDirectory&) {
    keys(p);
  };
  return o;
}

}  // namespace testing_support
