#include "platform/paint/text_layout.h"

#include <algorithm>
#include <string_view>

namespace platform::paint {

namespace {

// Runs of `text` between the separators in `seps` (empty runs kept).
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(sep, start);
    if (end == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

float LongestWord(PaintMetrics& m, std::string_view text, bool bold, int px) {
  float widest = 0;
  for (std::string_view para : Split(text, '\n'))
    for (std::string_view word : Split(para, ' '))
      if (!word.empty()) widest = std::max(widest, m.TextWidth(word, bold, px));
  return widest;
}

void Finish(TextBlock& block, PaintMetrics& m, bool bold, int px) {
  block.px = px;
  block.line_h = m.LineHeight(bold, px);
  block.width = 0;
  for (const auto& line : block.lines) block.width = std::max(block.width, line.width);
  block.height = block.line_h * static_cast<float>(block.lines.size());
}

// Each paragraph on its own line(s); with `wrap_w` > 0 words move to the next line when the line
// would be wider.
TextBlock Lines(PaintMetrics& m, std::string_view text, bool bold, int px, float wrap_w) {
  TextBlock block;
  for (std::string_view para : Split(text, '\n')) {
    if (wrap_w <= 0) {
      block.lines.push_back({std::string(para), m.TextWidth(para, bold, px)});
      continue;
    }
    std::string line;
    float line_w = 0;
    bool started = false;
    for (std::string_view word : Split(para, ' ')) {
      std::string candidate = started ? line + " " + std::string(word) : std::string(word);
      float w = m.TextWidth(candidate, bold, px);
      if (started && w > wrap_w && !line.empty()) {
        block.lines.push_back({line, line_w});
        line = std::string(word);
        line_w = m.TextWidth(line, bold, px);
      } else {
        line = std::move(candidate);
        line_w = w;
      }
      started = true;
    }
    block.lines.push_back({line, line_w});
  }
  Finish(block, m, bold, px);
  return block;
}

}  // namespace

TextBlock FitText(PaintMetrics& m, const std::string& text, bool bold, int asked_px, int box_w,
                  int box_h) {
  const bool breaks = text.find_first_of(" \n") != std::string::npos;
  const bool newline = text.find('\n') != std::string::npos;
  const int min_px = std::max(6, asked_px / 3);
  int px = asked_px;
  TextBlock block;
  // Largest size first: one line if it fits, else wrapped at words, else a smaller size.
  while (true) {
    const bool last = px <= min_px;
    if (!newline) {
      float w = m.TextWidth(text, bold, px);
      if (w <= box_w && m.LineHeight(bold, px) <= box_h * 1.2f) {
        block = Lines(m, text, bold, px, 0);
        break;
      }
    }
    if (breaks && LongestWord(m, text, bold, px) <= box_w) {
      block = Lines(m, text, bold, px, static_cast<float>(std::max(1, box_w)));
      if (block.height <= box_h * 1.1f || last) break;
    }
    if (last) {
      // Nothing fits: the smallest size, broken only where the text breaks itself.
      block = Lines(m, text, bold, px, 0);
      break;
    }
    px = std::max(min_px, px - std::max(1, px / 12));
  }
  block.overflows = block.width > box_w + 1 || block.height > box_h * 1.2f;
  return block;
}

}  // namespace platform::paint
