// The game window: events to the engine, a steady 60 frames a second, redraws only on change.
#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/sdl/display_wait.h"
#include "platform/sdl/scene_painter.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/tap_sound.h"
#include "platform/input/player_input.h"
#include "platform/paint/redraw_gate.h"
#include "platform/sdl/sdl_clipboard.h"
#include "platform/time/start_marks.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"

namespace platform::sdl {

namespace {

constexpr double kFrameSeconds = 1.0 / 60;
// A longer gap (a stall, the window dragged) counts as this much game time, as engines do.
constexpr double kMaxFrameSeconds = 1.0 / 3;
// SDL is pumped at least this often when the display is quiet.
constexpr double kPumpSeconds = 0.25;
// For this long after the player's last input the picture is drawn at every frame that changes
// it; after that, what the game changes by itself is drawn on the redraw gate's beat.
constexpr double kActiveSeconds = 0.5;
// For this long after the player's last input the sound device stays open between sounds, so a
// tap's click never waits for it to open; after that it closes once quiet (TapSound).
constexpr double kSoundKeptOpenSeconds = 3.0;
constexpr const char* kNoDisplay =
    "tapkitchen: cannot open a window: no display ($DISPLAY and $WAYLAND_DISPLAY are not usable); "
    "try --screenshot FILE or --headless SECONDS\n";

struct SdlVideo {
  bool ok = false;
  SdlVideo() { ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0; }
  ~SdlVideo() {
    if (ok) SDL_Quit();
  }
};

class Window {
 public:
  // `prepared`: a painter that has already laid out the scene (or nullptr).
  Window(Engine& engine, const WindowConfig& config, std::unique_ptr<ScenePainter> prepared)
      : engine_(engine),
        config_(config),
        painter_(std::move(prepared)),
        input_(engine) {}
  ~Window() {
    painter_.reset();
    sound_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }

  int Run();

 private:
  bool Open();
  bool MakeRenderer();
  void SetIcon();
  void Present(const std::vector<SDL_Rect>& painted, bool whole);
  void Handle(const SDL_Event& e);
  void HandleWindowEvent(const SDL_WindowEvent& e);
  void HandleKey(const SDL_KeyboardEvent& e);
  // Window points to canvas units.
  void ToCanvas(float wx, float wy, float& cx, float& cy) const;
  void SetPaused(bool paused);
  void UpdateTextInput();
  void Quit();

  Engine& engine_;
  const WindowConfig& config_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<ScenePainter> painter_;
  std::unique_ptr<TapSound> sound_;
  PlayerInput input_;
  int win_w_ = 1, win_h_ = 1, out_w_ = 1, out_h_ = 1;
  bool quit_ = false;
  const bool stats_env_ = std::getenv("TK_WINDOW_STATS") != nullptr;
  bool paused_ = false;
  bool minimised_ = false;
  bool use_surface_ = true;
  bool text_input_ = false;
  std::optional<SDL_FingerID> finger_;
  paint::RedrawGate redraw_;
  double last_input_ = -1e300;  // when the player last pressed, moved, scrolled or typed
};

bool IsPlayerInput(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
      return true;
    default:
      return false;
  }
}

bool Window::Open() {
  int w = config_.width, h = config_.height;
  if (w <= 0 || h <= 0) {
    // As tall as the desktop allows (up to the canvas's own 960), in the canvas's proportions.
    SDL_Rect usable{0, 0, 1280, 1024};
    SDL_GetDisplayUsableBounds(0, &usable);
    h = std::clamp(static_cast<int>(usable.h * 0.92), 480, 960);
    w = h * 540 / 960;
  }
  window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) return false;
  MarkStart("window made");
  SDL_SetWindowMinimumSize(window_, 270, 480);
  const char* choice = std::getenv("TK_RENDERER");
  use_surface_ = !(choice && std::string(choice) == "gpu");
  if (!MakeRenderer()) return false;
  MarkStart("renderer and fonts");
  sound_ = std::make_unique<TapSound>();  // opens its device at the first click
  MarkStart("window open");
  return true;
}

void Window::SetIcon() {
  // A frying pan with an egg.
  if (SDL_Surface* icon = painter_->PictureSurface("emoji:1F373")) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
}

bool Window::MakeRenderer() {
  // The textures go with the old renderer; the fonts and prepared surfaces stay.
  if (painter_) painter_->Attach(nullptr);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  SDL_GetWindowSize(window_, &win_w_, &win_h_);
  if (use_surface_) {
    // Plain memory shown by the windowing system (shared memory on X11), not a GPU texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The window's own surface, drawn by the software renderer: it keeps its picture between
    // frames, so a change repaints and uploads only the rectangles it touches.
    if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
      renderer_ = SDL_CreateSoftwareRenderer(surface);
      out_w_ = surface->w;
      out_h_ = surface->h;
    }
    if (!renderer_) use_surface_ = false;
  }
  if (!use_surface_) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    SDL_GetRendererOutputSize(renderer_, &out_w_, &out_h_);
  }
  if (painter_) painter_->Attach(renderer_);
  else painter_ = std::make_unique<ScenePainter>(renderer_);
  if (config_.output_changed) config_.output_changed(out_w_, out_h_);
  redraw_.Force();
  return true;
}

void Window::Present(const std::vector<SDL_Rect>& painted, bool whole) {
  if (!use_surface_) {
    SDL_RenderPresent(renderer_);
    return;
  }
  SDL_RenderFlush(renderer_);
  if (whole) SDL_UpdateWindowSurface(window_);
  else if (!painted.empty())
    SDL_UpdateWindowSurfaceRects(window_, painted.data(), static_cast<int>(painted.size()));
}

void Window::ToCanvas(float wx, float wy, float& cx, float& cy) const {
  // Window points -> output pixels (high-DPI) -> canvas.
  float px = wx * out_w_ / std::max(1, win_w_);
  float py = wy * out_h_ / std::max(1, win_h_);
  Letterbox box = Letterbox::Fit(out_w_, out_h_);
  cx = box.ToCanvasX(px);
  cy = box.ToCanvasY(py);
}

void Window::UpdateTextInput() {
  // Typed characters always arrive, also with no field focused: "?" is read as typed, whatever
  // the keyboard layout puts it on (Shift and / on some, Shift and 7 on the Russian one).
  if (text_input_) return;
  text_input_ = true;
  SDL_StartTextInput();
}

void Window::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  engine_.Pause(paused);
}

void Window::Quit() {
  if (quit_) return;
  quit_ = true;
  engine_.Quit();
}

void Window::HandleWindowEvent(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      minimised_ = true;
      SetPaused(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      SetPaused(true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimised_ = false;
      redraw_.Force();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      minimised_ = false;
      redraw_.Force();
      SetPaused(false);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      redraw_.Force();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      if (use_surface_) {
        // The window's surface is made anew at the new size; so are the renderer and textures.
        if (!MakeRenderer()) Quit();
      } else {
        SDL_GetWindowSize(window_, &win_w_, &win_h_);
        SDL_GetRendererOutputSize(renderer_, &out_w_, &out_h_);
      }
      redraw_.Force();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      Quit();
      break;
    default:
      break;
  }
  // Restored from the task bar without a focus event (some window managers): resume.
  if (e.event == SDL_WINDOWEVENT_RESTORED && paused_ &&
      (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS))
    SetPaused(false);
}

void Window::HandleKey(const SDL_KeyboardEvent& e) {
  SDL_Keycode sym = e.keysym.sym;
  std::string name = SDL_GetKeyName(sym);
  if (name.empty()) return;
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  input_.Key(name, e.repeat != 0, sym < 128 && std::isprint(static_cast<int>(sym)));
  UpdateTextInput();
}

void Window::Handle(const SDL_Event& e) {
  float cx = 0, cy = 0;
  switch (e.type) {
    case SDL_QUIT:
      Quit();
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(e.window);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y), cx, cy);
      input_.Press(cx, cy);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
      ToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), cx, cy);
      input_.Move(cx, cy);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y), cx, cy);
      input_.Release(cx, cy);
      UpdateTextInput();
      break;
    case SDL_FINGERDOWN:
      if (finger_) {  // one finger plays; a second one (a pinch) cancels its tap
        input_.Cancel();
        break;
      }
      finger_ = e.tfinger.fingerId;
      ToCanvas(e.tfinger.x * win_w_, e.tfinger.y * win_h_, cx, cy);
      input_.Press(cx, cy);
      break;
    case SDL_FINGERMOTION:
      if (finger_ != e.tfinger.fingerId) break;
      ToCanvas(e.tfinger.x * win_w_, e.tfinger.y * win_h_, cx, cy);
      input_.Move(cx, cy);
      break;
    case SDL_FINGERUP:
      if (finger_ != e.tfinger.fingerId) break;
      finger_.reset();
      ToCanvas(e.tfinger.x * win_w_, e.tfinger.y * win_h_, cx, cy);
      input_.Release(cx, cy);
      UpdateTextInput();
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      ToCanvas(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY), cx, cy);
      float dy = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
      input_.Wheel(cx, cy, dy);
      break;
    }
    case SDL_TEXTINPUT:
      input_.Text(e.text.text);
      break;
    case SDL_KEYDOWN:
      HandleKey(e.key);
      break;
    default:
      break;
  }
}

int Window::Run() {
  if (!Open()) {
    std::fprintf(stderr, "tapkitchen: cannot open the window: %s\n", SDL_GetError());
    return 2;
  }
  UpdateTextInput();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  auto now = [freq] { return static_cast<double>(SDL_GetPerformanceCounter()) / freq; };
  double last_frame = now();
  double next_frame = last_frame;
  uint64_t frames = 0, redraws = 0;

  DisplayWait display(window_);
  double last_pump = last_frame;
  while (!quit_) {
    // Sleep on the display connection until the next frame is due; input wakes us early. SDL
    // is pumped only when the display has something, and a few times a second for what SDL
    // keeps itself (a signal's quit): an idle pump costs failed reads of the connection.
    bool input = display.Wait(next_frame - now());
    double t = now();
    if (input || t - last_pump >= kPumpSeconds) {
      SDL_PumpEvents();
      last_pump = t;
    }
    SDL_Event e;
    while (!quit_ && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      if (IsPlayerInput(e)) last_input_ = t;
      Handle(e);
    }
    if (quit_) break;
    if (t < next_frame) continue;

    double dt = std::min(t - last_frame, kMaxFrameSeconds);
    last_frame = t;
    next_frame += kFrameSeconds;
    if (next_frame < t) next_frame = t + kFrameSeconds;  // fell behind: do not run to catch up
    engine_.RunFrame(static_cast<float>(dt));
    ++frames;
    if (engine_.quit_requested() || !engine_.scene()) break;
    Scene& scene = *engine_.scene();
    if (sound_) sound_->Poll(scene, t, t - last_input_ < kSoundKeptOpenSeconds);

    if (!minimised_ && redraw_.Due(scene, t, t - last_input_ < kActiveSeconds)) {
      bool whole = redraw_.forced() || !use_surface_;
      const auto& painted = painter_->Draw(scene, out_w_, out_h_, !whole);
      if (redraws == 0) MarkStart("first picture drawn");
      Present(painted, whole);
      redraw_.Drawn(scene, t);
      // The moment the start-up timings measure (bench/window_start.py).
      if (++redraws == 1) {
        MarkStart("first frame presented");
        SetIcon();  // not part of the first picture, so it comes after it
      }
    }
    if (config_.on_frame) config_.on_frame(frames);
    if (config_.max_frames && frames >= config_.max_frames) break;
  }
  Quit();
  if (config_.stats) *config_.stats = {frames, redraws};
  if (stats_env_)
    std::fprintf(stderr, "tapkitchen: %llu frames, %llu pictures drawn\n",
                 static_cast<unsigned long long>(frames), static_cast<unsigned long long>(redraws));
  return 0;
}

}  // namespace

int RunWindow(Engine& engine, const WindowConfig& config) {
  return RunWindow([&engine] { return &engine; }, config);
}

int RunWindow(const std::function<Engine*()>& boot, const WindowConfig& config) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");   // touches arrive once, as finger events
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    std::fprintf(stderr, "%s", kNoDisplay);
    return 2;
  }
  // The window's memory, measured at its peak with cooks hitting (docs/performance.md): the boot
  // thread's allocations (the first picture prepared there among them) otherwise go to an arena
  // of their own, whose freed blocks the window's thread never reuses (about 1 MiB). Blocks of
  // 128 kB and more (the large pictures' pixels) are mapped on their own and handed back when
  // freed: left to itself the allocator raises that threshold to the size of each freed picture,
  // and the next pictures then leave holes in the heap that stay resident (0.4 MiB). Since the
  // pulse's sizes are kept, few such pictures are made, and the mapping costs no measurable CPU.
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // The game boots while SDL connects to the display; joined before anything else runs.
  Engine* engine = nullptr;
  std::unique_ptr<ScenePainter> prepared;
  std::thread booting([&] {
    engine = boot();
    MarkStart("game booted");
    if (!engine || !engine->scene()) return;
    // The first picture laid out and its lines, pictures and panels made at the size the output
    // had last time, while the display connects: the window's first drawing then only copies.
    int w = 0, h = 0;
    if (config.last_output) std::tie(w, h) = config.last_output().value_or(std::pair{0, 0});
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {  // the canvas's own size, that of most desktops
      w = static_cast<int>(kCanvasWidth);
      h = static_cast<int>(kCanvasHeight);
    }
    prepared = std::make_unique<ScenePainter>();
    prepared->Prepare(*engine->scene(), w, h);
    MarkStart("first picture prepared");
  });
  struct Join {
    std::thread& t;
    ~Join() {
      if (t.joinable()) t.join();
    }
  } join{booting};
  SdlVideo video;
  MarkStart("display connected");
  if (!video.ok) {
    std::fprintf(stderr, "tapkitchen: cannot open a window (no display?): %s\n", SDL_GetError());
    return 2;
  }
  // Without a display SDL falls back to drivers that show nothing ("offscreen"): a game nobody
  // can see would run for ever. Those run only when asked for by name (SDL_VIDEODRIVER).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") &&
      !(asked && std::string(asked) == driver)) {
    std::fprintf(stderr, "%s", kNoDisplay);
    return 2;
  }
  booting.join();
  MarkStart("boot joined");
  if (!engine) return 2;
  // The save code's copy and paste reach the desktop's clipboard while the window runs.
  SdlClipboard clipboard;
  engine->set_clipboard(&clipboard);
  Window window(*engine, config, std::move(prepared));
  const int code = window.Run();
  engine->set_clipboard(nullptr);
  return code;
}

}  // namespace platform::sdl
