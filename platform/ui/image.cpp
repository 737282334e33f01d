/*
 * Records one fill or one picture from the component's current state.
 */
#include "platform/ui/image.h"

#include "platform/paint/paint_recorder.h"

namespace platform {

void Image::Paint(paint::PaintRecorder& rec, const paint::PaintFrame& frame) const {
  Colour col = frame.disabled ? paint::Greyed(colour_) : colour_;
  // Tested after greying, so a colour with no opacity left records nothing.
  if (col.a <= 0) return;
  if (picture_.empty())
    rec.Fill(frame.box, col, corner_radius * frame.scale);
  else
    rec.Picture(picture_, gameObject().name(), col, frame.box);
}

}  // namespace platform
