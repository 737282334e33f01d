#include "platform/paint/letterbox.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/rect_transform.h"

namespace platform::paint {

Letterbox Letterbox::Fit(int out_w, int out_h) {
  Letterbox b;
  b.scale = std::min(out_w / kCanvasWidth, out_h / kCanvasHeight);
  if (!(b.scale > 0)) b.scale = 1;
  b.offset_x = std::floor((out_w - kCanvasWidth * b.scale) / 2);
  b.offset_y = std::floor((out_h - kCanvasHeight * b.scale) / 2);
  return b;
}

}  // namespace platform::paint
