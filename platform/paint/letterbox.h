// Where the 540-wide portrait canvas sits in an output of any size: scaled to fit whole inside
// the output's safe area, centred there, the rest left to bars. The canvas is 960 tall, or taller
// where the output is (Letterbox::HeightFor, the page's choice), so a tall phone has no bars above
// and below.
#pragma once

namespace platform::paint {

// Output pixels at each edge that the canvas keeps clear of (a phone's notch, rounded corners, the
// home bar); the bars may still paint there.
struct Insets {
  int top = 0, right = 0, bottom = 0, left = 0;
  friend bool operator==(const Insets&, const Insets&) = default;
};

// Canvas point p is drawn at p * scale + (offset_x, offset_y) in output pixels; the canvas is
// 540 x `height` canvas units.
struct Letterbox {
  float scale = 1, offset_x = 0, offset_y = 0, height = 960;
  // A canvas `canvas_h` tall fitted into the output's safe area.
  static Letterbox Fit(int out_w, int out_h, Insets safe = {}, float canvas_h = 960);
  // How tall the canvas is made to fill the safe area of a portrait output taller than 9:16 from
  // top to bottom at the full width: 960 for any wider output, at most kTallestCanvasHeight
  // (9:21; a taller output keeps bars above and below).
  static float HeightFor(int out_w, int out_h, Insets safe = {});
  float ToCanvasX(float px) const { return (px - offset_x) / scale; }
  float ToCanvasY(float py) const { return (py - offset_y) / scale; }
};

}  // namespace platform::paint
