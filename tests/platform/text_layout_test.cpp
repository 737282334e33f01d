// Fitting text into its box, measured with a face whose every character is half as wide as the
// size and whose lines are as tall as the size: the choices (one line, wrapped, smaller,
// overflowing) are the painter's, whatever backend measures.
#include <gtest/gtest.h>

#include "platform/paint/text_layout.h"

namespace {

using platform::paint::FitText;

class HalfWidthFace final : public platform::paint::PaintMetrics {
 public:
  bool HasText() const override { return true; }
  float TextWidth(std::string_view text, bool, int px) override { return text.size() * px / 2.0f; }
  float LineHeight(bool, int px) override { return static_cast<float>(px); }
  bool PictureSize(std::string_view, float&, float&) override { return false; }
};

TEST(TextLayout, OneLineWrappedSmallerOrOverflowing) {
  struct Case {
    const char* what;
    const char* text;
    int px, box_w, box_h;
    std::vector<std::string> lines;
    int expect_px;
    bool overflows;
  };
  const Case cases[] = {
      {"fits on one line", "abcd", 20, 40, 20, {"abcd"}, 20, false},
      {"wraps at spaces when the box is tall", "ab cd ef", 20, 50, 60, {"ab cd", "ef"}, 20, false},
      {"a break in the text is kept", "ab\ncd", 20, 100, 40, {"ab", "cd"}, 20, false},
      {"one long word shrinks", "abcdefgh", 20, 60, 20, {"abcdefgh"}, 15, false},
      {"too long even at a third", "abcdefghijklmnopqrstuvwxyz", 30, 60, 30,
       {"abcdefghijklmnopqrstuvwxyz"}, 10, true},
      {"wrapped but too tall, so smaller", "ab cd ef gh", 20, 60, 20, {"ab cd ef", "gh"}, 11, false},
  };
  HalfWidthFace face;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto block = FitText(face, c.text, false, c.px, c.box_w, c.box_h);
    std::vector<std::string> lines;
    for (const auto& l : block.lines) lines.push_back(l.text);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(block.px, c.expect_px);
    EXPECT_EQ(block.overflows, c.overflows);
    EXPECT_FLOAT_EQ(block.height, block.line_h * block.lines.size());
  }
}

}  // namespace
