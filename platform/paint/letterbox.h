// Where the 540 x 960 portrait canvas sits in an output of any size: scaled to fit whole, centred,
// the rest left to bars.
#pragma once

namespace platform::paint {

// Canvas point p is drawn at p * scale + (offset_x, offset_y) in output pixels.
struct Letterbox {
  float scale = 1, offset_x = 0, offset_y = 0;
  static Letterbox Fit(int out_w, int out_h);
  float ToCanvasX(float px) const { return (px - offset_x) / scale; }
  float ToCanvasY(float py) const { return (py - offset_y) / scale; }
};

}  // namespace platform::paint
