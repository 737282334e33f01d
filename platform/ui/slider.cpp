/*
 * Records the track, then over it a fill for the value's share of the maximum.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/paint/paint_recorder.h"

namespace platform {

namespace {
constexpr Colour kSliderTrack = Colour::Rgb(120, 72, 40, 0.30f);
constexpr Colour kSliderFill = Colour::Rgb(80, 150, 90);
}  // namespace

void Slider::Paint(paint::PaintRecorder& rec, const paint::PaintFrame& frame) const {
  const Rect& box = frame.box;
  float radius = box.h / 2;
  rec.Fill(box, kSliderTrack, radius);
  float frac = max_ > 0 ? value_ / max_ : 0;
  // An infinite or NaN share shows as empty; clamping alone would let NaN through.
  if (!std::isfinite(frac)) frac = 0;
  frac = std::clamp(frac, 0.0f, 1.0f);
  if (frac > 0) {
    // The fill is kept at least as wide as it is high, so its ends stay round: 5% of a 200 by 20
    // box is 10, raised to 20.
    Rect fill{box.x, box.y, std::max(box.w * frac, std::min(box.w, box.h)), box.h};
    rec.Fill(fill, frame.disabled ? paint::Greyed(kSliderFill) : kSliderFill, radius);
  }
}

}  // namespace platform
