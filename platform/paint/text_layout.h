// Text that fits its box: set on one line when it fits, else wrapped at spaces, else smaller, down
// to a third of the size asked for. Measured with the backend's own face, so each backend wraps
// and shrinks for the text it will really draw.
#pragma once

#include <string>
#include <vector>

#include "platform/paint/paint_sink.h"

namespace platform::paint {

struct TextBlock {
  struct Line {
    std::string text;
    float width = 0;
  };
  std::vector<Line> lines;
  int px = 0;            // the size it is set in after fitting
  float line_h = 0;      // the step from one line to the next
  float width = 0, height = 0;
  bool overflows = false;  // too big for its box even at the smallest size
};

// Lays out `text` asked at `px` pixels into a box of `box_w` x `box_h` pixels.
TextBlock FitText(PaintMetrics& metrics, const std::string& text, bool bold, int px, int box_w,
                  int box_h);

}  // namespace platform::paint
