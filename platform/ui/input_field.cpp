/*
 * Records the field from back to front: the outline, the text or placeholder, then the caret while
 * focused. Sizes held in canvas units are multiplied by the frame's scale to match the box.
 */
#include "platform/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "platform/paint/paint_recorder.h"

namespace platform {

namespace {
constexpr Colour kFieldText = Colour::Rgb(40, 30, 20);
constexpr Colour kFieldPlaceholder = Colour::Rgb(150, 140, 130);
constexpr Colour kFieldFocus = Colour::Rgb(230, 120, 50);
constexpr Colour kFieldBorder = Colour::Rgb(190, 175, 160);
constexpr float kFieldPadding = 8;
}  // namespace

void InputField::Paint(paint::PaintRecorder& rec, const paint::PaintFrame& frame) const {
  const Rect& box = frame.box;
  const float s = frame.scale;
  rec.Outline(box, focused ? kFieldFocus : kFieldBorder, (focused ? 3.0f : 1.5f) * s);
  float pad = kFieldPadding * s;
  Rect inner{box.x + pad, box.y, std::max(0.0f, box.w - 2 * pad), box.h};
  bool empty = text_.empty();
  // Text takes 55% of the box height, capped at 22 canvas units: a box 60 high at scale 2 gives
  // 16.5 units, recorded as 33.
  float size = std::min(22.0f, box.h * 0.55f / s) * s;
  rec.Label(empty ? placeholder : text_, size, false, TextAlign::Left,
            empty ? kFieldPlaceholder : kFieldText, inner);
  if (focused) {
    // A caret at the end of the text.
    float caret_x = inner.x;
    // Without text measurement the caret stays at the left; a long text's width is capped so the
    // caret keeps to the field.
    if (!empty && rec.HasText())
      caret_x +=
          std::min(rec.TextWidth(text_, false, static_cast<int>(std::lround(size))), inner.w);
    rec.Fill({caret_x + 1, box.y + box.h * 0.2f, std::max(1.0f, 2 * s), box.h * 0.6f}, kFieldText,
             0);
  }
}

}  // namespace platform
