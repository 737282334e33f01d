#include "platform/ui/text.h"

#include "platform/paint/paint_recorder.h"

namespace platform {

namespace {
// The smallest legible text, in canvas units (14 px on the 540-wide canvas): a label with a
// compact form never shrinks below it.
constexpr float kLegibleText = 14;
}  // namespace

void Text::Paint(paint::PaintRecorder& rec, const paint::PaintFrame& frame) const {
  Colour col = colour_;
  if (frame.disabled) col.a *= 0.7f;
  rec.Label(shown_text(), size_ * frame.scale, bold, align, col, frame.box, compact_text,
            kLegibleText * frame.scale);
}

}  // namespace platform
