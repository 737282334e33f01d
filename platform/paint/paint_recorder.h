// PaintRecorder: what a widget may put into the frame while the painter walks the scene. Each
// widget records its own look (Component::Paint); the painter keeps the items, compares them
// with the last frame's and hands them to the backend. Everything is in output pixels: the
// frame gives the object's rectangle already scaled and letterboxed.
#pragma once

#include <string>

#include "platform/engine/rect_transform.h"
#include "platform/ui/colour.h"
#include "platform/ui/text_align.h"

namespace platform::paint {

// Where the object being painted lies, and how.
struct PaintFrame {
  Rect box;          // its rectangle in output pixels (scaled around its centre by a pulse)
  float scale = 1;   // output pixels per canvas unit here
  bool disabled = false;  // under a disabled button: greyed
  Rect canvas;       // where the canvas lies in the output
};

class PaintRecorder {
 public:
  virtual ~PaintRecorder() = default;
  // A filled rectangle, its corners rounded by `radius_px`.
  virtual void Fill(const Rect& r, Colour c, float radius_px) = 0;
  // The four edges of a rectangle, `thickness_px` wide.
  virtual void Outline(const Rect& r, Colour c, float thickness_px) = 0;
  // `text` fitted into `box` (wrapped, then shrunk), set at `size_px` before shrinking.
  // `compact` (when not empty) stands in where `text` would go below `legible_px`.
  virtual void Label(const std::string& text, float size_px, bool bold, TextAlign align, Colour c,
                     const Rect& box, const std::string& compact, float legible_px) = 0;
  void Label(const std::string& text, float size_px, bool bold, TextAlign align, Colour c,
             const Rect& box) {
    Label(text, size_px, bold, align, c, box, {}, 0);
  }
  // A named picture ("emoji:1F95A") fitted into `box`; a letter tile of `fallback_name` where
  // the backend has no such picture.
  virtual void Picture(const std::string& picture, const std::string& fallback_name, Colour c,
                       const Rect& box) = 0;
  // Whether texts are drawn at all, and how wide one line is (a caret after a field's text).
  virtual bool HasText() const = 0;
  virtual float TextWidth(const std::string& text, bool bold, int px) = 0;
};

// A disabled button and what it holds: the colour drained toward a light grey.
inline Colour Greyed(Colour c) {
  float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  float g = 0.45f + 0.35f * lum;
  return {g, g, g, c.a};
}

}  // namespace platform::paint
