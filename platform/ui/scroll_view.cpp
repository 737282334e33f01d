#include "platform/ui/scroll_view.h"

#include "platform/paint/paint_recorder.h"

namespace platform {

namespace {
constexpr Colour kScrollThumb = Colour::Rgb(60, 40, 25, 0.35f);
}  // namespace

void ScrollView::PaintOver(paint::PaintRecorder& rec, const paint::PaintFrame& frame) const {
  // The thumb shows that the list scrolls and where it stands.
  const Rect& box = frame.box;
  float view_h = gameObject().rect().h;
  float content_h = ContentHeight();
  if (view_h <= 0 || content_h <= view_h + 1) return;
  float k = box.h / view_h;  // pixels per canvas unit here
  float thumb_h = std::max(box.h * view_h / content_h, 24 * k);
  float travel = box.h - thumb_h;
  float at = std::clamp(offset_ / (content_h - view_h), 0.0f, 1.0f);
  // Just right of the list when the canvas has room there, else along its inner edge.
  float x = box.x + box.w + 3 * k;
  if (x + 4 * k > frame.canvas.x + frame.canvas.w) x = box.x + box.w - 7 * k;
  rec.Fill({x, box.y + travel * at, 4 * k, thumb_h}, kScrollThumb, 2 * k);
}

}  // namespace platform
