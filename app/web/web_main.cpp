// The browser page's side of the game: one GameSession on the page's in-memory save, driven by
// the page's scripts (site/tapkitchen.js and its parts) through the functions exported below.
// They run the frames on a timer, ask for an animation frame only when tk_frame says the picture
// changed, forward pointer, wheel and keys, pause on hide, and write the change sets this side
// hands them to IndexedDB. Built only for the browser (scripts/web).
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_session.h"
#include "app/script_runner.h"
#include "game/shell/first_language.h"
#include "game/shell/settings_handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/input/player_input.h"
#include "platform/input/reachable_widgets.h"
#include "platform/media/sound_clips.h"
#include "platform/media/play_counter.h"
#include "platform/paint/letterbox.h"
#include "platform/time/clock.h"
#include "platform/web/canvas_backend.h"
#include "platform/web/page_save_files.h"

EM_JS(void, tk_js_sound, (int clip), { tkSound.play(clip); });

namespace {

constexpr const char* kSaveDir = "/save";

struct Page {
  std::unique_ptr<app::GameSession> session;
  std::unique_ptr<platform::PlayerInput> input;
  platform::web::CanvasBackend canvas;
  platform::web::PageSaveFiles save_files;  // the settings panel's export and import
  platform::PlayCounter sounds;
  std::vector<int16_t> clip;  // the samples of the clip last asked for
  bool paused = false;
  std::string answer;  // the last script's answer, returned to the script as a C string
  std::string widgets;  // the last list of reachable widgets, likewise
  std::string news;     // the last news taken, likewise
};
Page* page = nullptr;

// Ends the present unit of changes and hands it to the page's script at once (the engine ends
// one at every frame by itself; a countdown's change alone would otherwise wait a second).
void Commit() { page->session->SaveNow(); }

void ToCanvas(float px, float py, int w, int h, float& x, float& y) {
  auto box = platform::paint::Letterbox::Fit(w, h, page->canvas.safe_area(),
                                             page->session->engine().canvas_height());
  x = box.ToCanvasX(px);
  y = box.ToCanvasY(py);
}

}  // namespace

extern "C" {

// Starts the game on the save the script has put in place; a first start speaks the page's
// language (navigator.language). `dev`: the developer tools (the page's address asks with ?dev).
// 0, or 2 when it cannot start. What the boot saved is handed over at the next tk_frame or
// tk_flush.
EMSCRIPTEN_KEEPALIVE int tk_start(double seed, const char* locale, int dev, const char* version,
                                  int reduce_motion) {
  page = new Page;
  app::SessionConfig config;
  config.data_dir = kSaveDir;
  config.seed = static_cast<uint64_t>(seed);
  config.dev = dev != 0;
  config.version = version ? version : "";  // the settings panel shows it
  config.system_reduces_motion = reduce_motion != 0;  // prefers-reduced-motion
  config.ads = app::AdMode::Local;  // the offline ad cards, drawn by the painter
  config.log_level = platform::LogLevel::Warn;
  std::string error;
  page->session = app::GameSession::Open(std::move(config), &error);
  if (!page->session) {
    EM_ASM({ console.warn('tapkitchen: ' + UTF8ToString($0)); }, error.c_str());
    return 2;
  }
  page->session->engine().set_save_files(&page->save_files);
  game::ChooseFirstLanguage(page->session->prefs(), locale ? locale : "");
  // The boot's unit (a new save's first keys and files) waits for the first frame: the script
  // draws it, then hands the unit over at once (tk_flush), so the picture is not held up by it.
  page->session->Boot(platform::BootUnit::WithNextFrame);
  page->input = std::make_unique<platform::PlayerInput>(page->session->engine());
  return 0;
}

// One frame of `dt` seconds. Bit 0 of the answer: the picture changed (draw); bit 1: a sound
// was played.
EMSCRIPTEN_KEEPALIVE int tk_frame(double dt) {
  if (!page || !page->session->running() || page->paused) return 0;
  page->session->RunFrame(static_cast<float>(dt));
  platform::Scene* scene = page->session->engine().scene();
  if (!scene) return 0;
  int flags = 0;
  if (page->sounds.Poll(*scene) > 0) {
    for (const std::string& clip : page->sounds.clips())
      if (int index = platform::SoundClipIndex(clip); index >= 0) tk_js_sound(index);
    flags |= 2;
  }
  if (page->canvas.NeedsDraw(*scene)) flags |= 1;
  return flags;
}

// Draws the present picture into the canvas of `w` x `h` device pixels.
EMSCRIPTEN_KEEPALIVE int tk_draw(int w, int h) {
  if (!page || !page->session->engine().scene()) return 0;
  // A tall phone's screen makes the canvas as tall: the bottom bar on the bottom edge.
  platform::Engine& engine = page->session->engine();
  engine.set_canvas_height(platform::paint::Letterbox::HeightFor(w, h, page->canvas.safe_area()));
  return page->canvas.Draw(*engine.scene(), w, h);
}

// How tall the canvas is in canvas units (960, more on a tall screen), for the page's placing of
// the mirrored widgets.
EMSCRIPTEN_KEEPALIVE double tk_canvas_height() {
  return page && page->session ? page->session->engine().canvas_height() : 960;
}

EMSCRIPTEN_KEEPALIVE void tk_resized() {
  if (page) page->canvas.Resized();
}

// The screen's safe area in device pixels (the page's env(safe-area-inset-*)): the canvas keeps
// clear of the notch and the rounded corners; its backgrounds still reach the edges.
EMSCRIPTEN_KEEPALIVE void tk_safe_area(int top, int right, int bottom, int left) {
  if (page) page->canvas.SetSafeArea({top, right, bottom, left});
}

// A pointer: kind 0 down, 1 move, 2 up, 3 cancelled (no tap); device pixels of a `w` x `h` canvas.
EMSCRIPTEN_KEEPALIVE void tk_pointer(int kind, float px, float py, int w, int h) {
  if (!page || !page->input || page->paused) return;
  float x = 0, y = 0;
  ToCanvas(px, py, w, h, x, y);
  if (kind == 0) page->input->Press(x, y);
  else if (kind == 1) page->input->Move(x, y);
  else if (kind == 2) page->input->Release(x, y);
  else page->input->Cancel();
}

EMSCRIPTEN_KEEPALIVE void tk_wheel(float px, float py, int w, int h, float notches) {
  if (!page || !page->input) return;
  float x = 0, y = 0;
  ToCanvas(px, py, w, h, x, y);
  page->input->Wheel(x, y, notches);
}

EMSCRIPTEN_KEEPALIVE void tk_key(const char* name, int repeat, int types_text) {
  if (page && page->input) page->input->Key(name, repeat != 0, types_text != 0);
}

EMSCRIPTEN_KEEPALIVE void tk_text(const char* utf8) {
  if (page && page->input) page->input->Text(utf8);
}

EMSCRIPTEN_KEEPALIVE int tk_wants_text() { return page && page->input && page->input->WantsText(); }

// The page was hidden (1) or shown again (0): the same pause as minimising the window. Hiding
// hands over what changed at once.
EMSCRIPTEN_KEEPALIVE void tk_pause(int paused) {
  if (!page || !page->session->running() || page->paused == (paused != 0)) return;
  page->paused = paused != 0;
  page->session->engine().Pause(page->paused);
  Commit();
  if (!page->paused) page->canvas.Resized();  // the canvas may have been dropped meanwhile
}

// What a screen reader and the keyboard can reach now, as JSON (platform/input/reachable_widgets.h);
// the page mirrors it in its document. The level-up banner's and the offline summary's texts are
// news, spoken as they appear.
EMSCRIPTEN_KEEPALIVE const char* tk_widgets() {
  if (!page || !page->session) return "[]";
  static const std::vector<std::string> kNews = {"Popups/LevelUpFlourish", "Popups/OfflinePanel"};
  page->widgets = platform::ReachableJson(platform::ListReachable(page->session->engine(), kNews));
  return page->widgets.c_str();
}

// The news the game announced since the last call that shows as no text of its own (an order
// completed), as a JSON array of texts, for the polite live region.
EMSCRIPTEN_KEEPALIVE const char* tk_news() {
  if (!page || !page->session) return "[]";
  page->news = nlohmann::json(page->session->engine().TakeNews()).dump();
  return page->news.c_str();
}

// A press of a mirrored button (Enter, Space, a screen reader's action): a tap at its centre.
// 1 when the tap reached it.
EMSCRIPTEN_KEEPALIVE int tk_press(const char* path) {
  if (!page || !page->session || page->paused || !path) return 0;
  return platform::PressReachable(page->session->engine(), path) ? 1 : 0;
}

// Hands over what changed now (the script calls it once the first frame is drawn).
EMSCRIPTEN_KEEPALIVE void tk_flush() {
  if (page && page->session) Commit();
}

// The samples of sound `clip` (its index among platform::SoundClipNames()) at `rate` (16-bit
// mono); the count through tk_sound_count.
EMSCRIPTEN_KEEPALIVE const int16_t* tk_sound_samples(int clip, int rate) {
  if (!page) return nullptr;
  const auto& names = platform::SoundClipNames();
  const std::string_view name =
      clip >= 0 && static_cast<std::size_t>(clip) < names.size() ? names[clip] : "tap";
  page->clip = platform::MakeSoundSamples(name, rate);
  return page->clip.data();
}
EMSCRIPTEN_KEEPALIVE int tk_sound_count() { return page ? static_cast<int>(page->clip.size()) : 0; }

// Runs `len` bytes of lines of the automation language against the live game, through the same
// runner as a script file: the answer lines, and at a line that cannot run (one the page does not
// allow, or one over the 1 MiB line limit) "error: line N: reason" (the lines after it do not
// run). The page's script hands the text over in memory of its own (tk_alloc), not on the stack.
EMSCRIPTEN_KEEPALIVE const char* tk_script(const char* text, int len) {
  if (!page || !page->session) return "error: the game is not running";
  std::istringstream in(std::string(text, len > 0 ? static_cast<std::size_t>(len) : 0));
  std::ostringstream out;
  app::ScriptRunner runner(*page->session, out, app::ScriptRunner::Host::Page);
  if (auto stop = runner.RunLines(in))
    out << "error: line " << stop->line << ": " << stop->reason << "\n";
  Commit();
  page->answer = out.str();
  return page->answer.c_str();
}

// The save file the player picked after the settings panel's "Import file" (`len` bytes): checked
// as the desktop's `save import` checks it, and on success the scene reloads on it at the end of
// the frame (after a backup of the save it replaces); a refusal shows on the panel. 1 when the
// file was handed to the settings panel.
EMSCRIPTEN_KEEPALIVE int tk_import_file(const char* bytes, int len) {
  if (!page || !page->session || !page->session->engine().scene() || !bytes || len < 0) return 0;
  platform::GameObject* manager = page->session->engine().scene()->Find("GameManager");
  auto* settings = manager ? manager->GetComponent<game::SettingsHandler>() : nullptr;
  if (!settings) return 0;
  settings->ImportFileBytes(std::string_view(bytes, static_cast<std::size_t>(len)));
  return 1;
}

// Memory for the page's script to hand text over in (tk_script); null when there is none.
EMSCRIPTEN_KEEPALIVE char* tk_alloc(int bytes) {
  return bytes > 0 ? static_cast<char*>(std::malloc(static_cast<std::size_t>(bytes))) : nullptr;
}
EMSCRIPTEN_KEEPALIVE void tk_free(char* p) { std::free(p); }

}  // extern "C"

int main() { return 0; }  // the script calls tk_start once the save is in place
