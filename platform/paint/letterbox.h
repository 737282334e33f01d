// Where the 540 x 960 portrait canvas sits in an output of any size: scaled to fit whole inside
// the output's safe area, centred there, the rest left to bars.
#pragma once

namespace platform::paint {

// Output pixels at each edge that the canvas keeps clear of (a phone's notch, rounded corners, the
// home bar); the bars may still paint there.
struct Insets {
  int top = 0, right = 0, bottom = 0, left = 0;
  friend bool operator==(const Insets&, const Insets&) = default;
};

// Canvas point p is drawn at p * scale + (offset_x, offset_y) in output pixels.
struct Letterbox {
  float scale = 1, offset_x = 0, offset_y = 0;
  static Letterbox Fit(int out_w, int out_h, Insets safe = {});
  float ToCanvasX(float px) const { return (px - offset_x) / scale; }
  float ToCanvasY(float py) const { return (py - offset_y) / scale; }
};

}  // namespace platform::paint
