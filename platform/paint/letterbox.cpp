#include "platform/paint/letterbox.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/rect_transform.h"

namespace platform::paint {

namespace {

// The safe area: insets that leave no room are ignored rather than drawing nothing.
struct Area {
  int x0, y0, w, h;
};
Area SafeArea(int out_w, int out_h, Insets safe) {
  Area a{std::max(0, safe.left), std::max(0, safe.top),
         out_w - std::max(0, safe.left) - std::max(0, safe.right),
         out_h - std::max(0, safe.top) - std::max(0, safe.bottom)};
  if (a.w <= 0 || a.h <= 0) a = {0, 0, out_w, out_h};
  return a;
}

}  // namespace

Letterbox Letterbox::Fit(int out_w, int out_h, Insets safe, float canvas_h) {
  const Area a = SafeArea(out_w, out_h, safe);
  if (!(canvas_h >= kCanvasHeight)) canvas_h = kCanvasHeight;
  Letterbox b;
  b.height = canvas_h;
  b.scale = std::min(a.w / kCanvasWidth, a.h / canvas_h);
  if (!(b.scale > 0)) b.scale = 1;
  b.offset_x = a.x0 + std::floor((a.w - kCanvasWidth * b.scale) / 2);
  b.offset_y = a.y0 + std::floor((a.h - canvas_h * b.scale) / 2);
  return b;
}

float Letterbox::HeightFor(int out_w, int out_h, Insets safe) {
  const Area a = SafeArea(out_w, out_h, safe);
  if (a.w <= 0 || a.h <= 0) return kCanvasHeight;
  // Whole canvas units, so the rows of a taller canvas fall on the same units as its first 960.
  const float tall = std::floor(static_cast<float>(a.h) * kCanvasWidth / static_cast<float>(a.w));
  return std::clamp(tall, kCanvasHeight, kTallestCanvasHeight);
}

}  // namespace platform::paint
