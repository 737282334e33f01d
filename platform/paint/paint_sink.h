// The drawing primitives every backend implements, and the measurements the painter asks of it.
// Everything here is in output pixels (the canvas already scaled and letterboxed); the painter
// (scene_painter.h) decides what goes where, a backend only carries it out.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/engine/rect_transform.h"

namespace platform::paint {

// A rectangle of whole output pixels (regions and clips).
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// How the backend's sans-serif measures, and which pictures it has.
class PaintMetrics {
 public:
  virtual ~PaintMetrics() = default;
  // False when the backend has no text face at all: texts are then left out.
  virtual bool HasText() const = 0;
  // Width in pixels of one line of `text` set at `px` pixels.
  virtual float TextWidth(std::string_view text, bool bold, int px) = 0;
  // Height of one line box at `px` pixels (the step between wrapped lines too).
  virtual float LineHeight(bool bold, int px) = 0;
  // The natural proportions of the colour emoji `utf8`; false when the backend cannot draw it.
  virtual bool PictureSize(std::string_view utf8, float& w, float& h) = 0;
};

// Where the primitives go. A frame is: for each region to repaint, BeginRegion, then the
// primitives that touch it (each after the Clip it lies in), then EndFrame once.
class PaintSink {
 public:
  virtual ~PaintSink() = default;
  // Clips to `region` and fills it with `background`, covering what it held.
  virtual void BeginRegion(const PixelRect& region, Rgba8 background) = 0;
  // The clip for the primitives that follow (always inside the current region).
  virtual void Clip(const PixelRect& clip) = 0;
  // A filled rectangle, its corners rounded by `radius` pixels (0: square), blended.
  virtual void Fill(const Rect& r, Rgba8 colour, float radius) = 0;
  // One line of text, its line box's top-left corner at (x, y) (whole pixels), in `colour`.
  virtual void Text(std::string_view text, bool bold, int px, float x, float y, Rgba8 colour) = 0;
  // A colour emoji scaled into `dst`, multiplied by `colour` (white: as it is). The picture is
  // scaled to its whole box first and then clipped, so a region that covers only part of it
  // (a spark flying over the product) repaints that part with the same pixels as a whole drawing.
  virtual void Picture(std::string_view utf8, const Rect& dst, Rgba8 colour) = 0;
  // The frame is complete (a backend may drop what the frame did not use).
  virtual void EndFrame() {}
};

}  // namespace platform::paint
