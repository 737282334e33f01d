// The desktop backend: draws a scene with SDL2 (window or offscreen), plays the tap sound and feeds
// the player's mouse, touch and keyboard to the engine. This header includes no SDL header, so the
// app can call the backend without depending on SDL itself.
//
// Drawing: what goes where is decided by the backend-neutral painter (platform/paint/scene_painter.h);
// this backend only carries out its primitives, at the output's own pixel size, so text stays
// sharp at any scale and on high-DPI screens.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/click_samples.h"
#include "platform/paint/emoji_name.h"
#include "platform/paint/letterbox.h"
#include "platform/paint/scene_painter.h"
#include "platform/engine/rect_transform.h"

namespace platform {
class Engine;
class Scene;
}  // namespace platform

namespace platform::sdl {

// A picture of the output, 8-bit RGBA, rows top to bottom.
struct Pixels {
  struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
  };
  int width = 0, height = 0;
  std::vector<Rgba> data;
  Rgba At(int x, int y) const { return data[static_cast<std::size_t>(y) * width + x]; }
  // The pixel at a canvas point (scale = pixels per canvas unit, as rendered).
  Rgba AtCanvas(float x, float y) const;
  float scale = 1;
};

struct OffscreenOptions {
  float scale = 1;  // pixels per canvas unit: 1 gives 540 x 960
};

// Renders the scene's current state with the software renderer, without a display. The fonts are
// looked up at their system paths; a missing font leaves its text out (logged to stderr once).
// nullopt with `error` set on failure.
std::optional<Pixels> RenderOffscreen(const Scene& scene, const OffscreenOptions& options,
                                      std::string* error);
using paint::TextFit;

// An offscreen output that keeps its picture between drawings, as a window does: the scene is
// drawn whole, or incrementally (only where it differs from the last drawing).
class OffscreenCanvas {
 public:
  explicit OffscreenCanvas(float scale = 1);
  ~OffscreenCanvas();
  OffscreenCanvas(const OffscreenCanvas&) = delete;
  OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;
  // False (with error()) when no surface or renderer could be made.
  bool ok() const;
  const std::string& error() const;
  // Draws and returns the rectangles painted, in output pixels.
  std::vector<Rect> Draw(const Scene& scene, bool incremental);
  Pixels Read() const;
  // The texts of the last drawing that were set smaller than asked or do not fit.
  std::vector<TextFit> SqueezedTexts() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes the picture as a PNG file; false with `error` set on failure.
bool WritePng(const Pixels& pixels, const std::string& path, std::string* error);

struct WindowConfig {
  std::string title = "Tap Kitchen";
  // Initial window size in screen points; 0 picks a size that fits the desktop.
  int width = 0, height = 0;
  // The output's size in pixels when the window last opened, if known (called once, on the boot
  // thread, after the game booted): the first picture is prepared at that size while the display
  // connects. A wrong size costs only the preparing.
  std::function<std::optional<std::pair<int, int>>()> last_output;
  // Told the output's size in pixels when the window opens and whenever it changes.
  std::function<void(int w, int h)> output_changed;
  // Stop after this many frames (0: run until closed); for tests under a virtual display.
  uint64_t max_frames = 0;
  // Called after every frame with its number (1, 2, ...): tests feed events to the window here.
  std::function<void(uint64_t frame)> on_frame;
  // When set, filled with what the window did (frames run, pictures drawn) as it closes.
  struct Stats {
    uint64_t frames = 0, redraws = 0;
  };
  Stats* stats = nullptr;
};

// Opens the window and plays the engine's current scene until the player closes it (Quit is
// sent to the engine first). Returns the process exit code: 0, or 2 when no window can be opened
// (the reason is printed on stderr).
int RunWindow(Engine& engine, const WindowConfig& config);
// The same, with the game opened and booted by `boot` on a second thread while SDL connects to the
// display (each costs about as much as the other, so they overlap); the engine is touched only
// after `boot` returns. `boot` answering nullptr (it printed why) gives exit code 2.
int RunWindow(const std::function<Engine*()>& boot, const WindowConfig& config);

// Shared with every backend (platform/paint).
using paint::EmojiUtf8;
using paint::Letterbox;

// The tap sound (platform/media).
using platform::MakeClickSamples;

}  // namespace platform::sdl
