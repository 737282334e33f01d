// The desktop backend: draws a scene with SDL2 (window or offscreen), plays the tap sound and feeds
// the player's mouse, touch and keyboard to the engine. This header includes no SDL header, so the
// app can call the backend without depending on SDL itself.
//
// Drawing: the 540 x 960 portrait canvas is scaled to the output (letterboxed, centred) and drawn
// at the output's own pixel size, so text stays sharp at any scale and on high-DPI screens. The
// tree is drawn depth first (children over their parent, later siblings over earlier ones);
// inactive subtrees are skipped and `clips_children` clips descendants to the object's rectangle.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_overlay.h"
#include "platform/ui/rect_transform.h"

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
  std::optional<AdOverlay> overlay;
};

// Renders the scene's current state with the software renderer, without a display. The fonts are
// looked up at their system paths; a missing font leaves its text out (logged to stderr once).
// nullopt with `error` set on failure.
std::optional<Pixels> RenderOffscreen(const Scene& scene, const OffscreenOptions& options,
                                      std::string* error);
// A text that did not fit its rectangle at the size it asked for: set at `scale` times that size
// (wrapped where it has spaces), or too big even at the smallest size (`overflows`).
struct TextFit {
  std::string path;  // the object's scene path
  std::string text;
  float scale = 1;
  bool overflows = false;
};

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
  std::vector<Rect> Draw(const Scene& scene, bool incremental, const AdOverlay* overlay = nullptr);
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
  // The ad service's placeholder while it covers the screen, and where clicks on it go.
  std::function<std::optional<AdOverlay>()> overlay;
  std::function<void(float x, float y)> overlay_click;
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

// Where the canvas sits in an output of `out_w` x `out_h` pixels: canvas point p is drawn at
// p * scale + (offset_x, offset_y).
struct Letterbox {
  float scale = 1, offset_x = 0, offset_y = 0;
  static Letterbox Fit(int out_w, int out_h);
  float ToCanvasX(float px) const { return (px - offset_x) / scale; }
  float ToCanvasY(float py) const { return (py - offset_y) / scale; }
};

// "emoji:1F95A" or "emoji:1F1F7-1F1FA" as UTF-8; empty when the name is not an emoji picture.
std::string EmojiUtf8(const std::string& picture);

// The tap sound: a short click, generated in memory (16-bit mono PCM at `rate` samples a second).
std::vector<int16_t> MakeClickSamples(int rate);

}  // namespace platform::sdl
