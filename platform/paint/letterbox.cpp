#include "platform/paint/letterbox.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/rect_transform.h"

namespace platform::paint {

Letterbox Letterbox::Fit(int out_w, int out_h, Insets safe) {
  // Insets that leave no room are ignored rather than drawing nothing.
  int w = out_w - std::max(0, safe.left) - std::max(0, safe.right);
  int h = out_h - std::max(0, safe.top) - std::max(0, safe.bottom);
  int x0 = std::max(0, safe.left), y0 = std::max(0, safe.top);
  if (w <= 0 || h <= 0) w = out_w, h = out_h, x0 = 0, y0 = 0;
  Letterbox b;
  b.scale = std::min(w / kCanvasWidth, h / kCanvasHeight);
  if (!(b.scale > 0)) b.scale = 1;
  b.offset_x = x0 + std::floor((w - kCanvasWidth * b.scale) / 2);
  b.offset_y = y0 + std::floor((h - kCanvasHeight * b.scale) / 2);
  return b;
}

}  // namespace platform::paint
