/*
 * Encodes drawing calls as floats plus one shared string buffer, and decodes them again. Each
 * CommandList method appends an opcode and its operands in a fixed order, and Replay reads them
 * back by position, so a change to one layout must be made in both. Replay moves forward by the
 * full length of each command, opcode included.
 */
#include "platform/paint/command_list.h"

#include <cstdint>

namespace platform::paint {

// The offset must be taken before the append, while the buffer's size is still the start of s. A
// float holds whole numbers exactly up to 16,777,216, which bounds the offsets that survive the
// trip.
void CommandList::PutString(std::string_view s) {
  Put({static_cast<float>(strings_.size()), static_cast<float>(s.size())});
  strings_.append(s);
}

void CommandList::BeginRegion(const PixelRect& r, Rgba8 background) {
  Put({kRegion, float(r.x), float(r.y), float(r.w), float(r.h)});
  PutColour(background);
}

void CommandList::Clip(const PixelRect& r) { Put({kClip, float(r.x), float(r.y), float(r.w), float(r.h)}); }

void CommandList::Fill(const Rect& r, Rgba8 colour, float radius) {
  Put({kFill, r.x, r.y, r.w, r.h});
  PutColour(colour);
  Put({radius});
}

void CommandList::Text(std::string_view text, bool bold, int px, float x, float y, Rgba8 colour) {
  Put({kText});
  PutString(text);
  Put({bold ? 1.0f : 0.0f, float(px), x, y});
  PutColour(colour);
}

void CommandList::Picture(std::string_view utf8, const Rect& dst, Rgba8 colour) {
  Put({kPicture});
  PutString(utf8);
  Put({dst.x, dst.y, dst.w, dst.h});
  PutColour(colour);
}

// A malformed command stops the replay without EndFrame, but the primitives before it have already
// reached the sink. An empty list is valid and yields just EndFrame.
bool Replay(const std::vector<float>& ops, std::string_view strings, PaintSink& sink) {
  std::size_t at = 0;
  auto need = [&](std::size_t n) { return at + n <= ops.size(); };
  auto i = [&](std::size_t k) { return static_cast<int>(ops[at + k]); };
  auto colour = [&](std::size_t k) {
    return Rgba8{static_cast<uint8_t>(ops[at + k]), static_cast<uint8_t>(ops[at + k + 1]),
                 static_cast<uint8_t>(ops[at + k + 2]), static_cast<uint8_t>(ops[at + k + 3])};
  };
  auto text = [&](std::size_t k, std::string_view& out) {
    auto offset = static_cast<std::size_t>(ops[at + k]), length = static_cast<std::size_t>(ops[at + k + 1]);
    // Comparing length with what remains after offset avoids a sum that could wrap around.
    if (offset > strings.size() || length > strings.size() - offset) return false;
    out = strings.substr(offset, length);
    return true;
  };
  while (at < ops.size()) {
    std::string_view s;
    switch (static_cast<int>(ops[at])) {
      case CommandList::kRegion:
        // Nine numbers: the opcode, four for the rectangle and four for the colour.
        if (!need(9)) return false;
        sink.BeginRegion({i(1), i(2), i(3), i(4)}, colour(5));
        at += 9;
        break;
      case CommandList::kClip:
        if (!need(5)) return false;
        sink.Clip({i(1), i(2), i(3), i(4)});
        at += 5;
        break;
      case CommandList::kFill:
        if (!need(10)) return false;
        sink.Fill({ops[at + 1], ops[at + 2], ops[at + 3], ops[at + 4]}, colour(5), ops[at + 9]);
        at += 10;
        break;
      case CommandList::kText:
        if (!need(11) || !text(1, s)) return false;
        sink.Text(s, ops[at + 3] != 0, i(4), ops[at + 5], ops[at + 6], colour(7));
        at += 11;
        break;
      case CommandList::kPicture:
        if (!need(11) || !text(1, s)) return false;
        sink.Picture(s, {ops[at + 3], ops[at + 4], ops[at + 5], ops[at + 6]}, colour(7));
        at += 11;
        break;
      default:
        return false;
    }
  }
  sink.EndFrame();
  return true;
}

}  // namespace platform::paint
