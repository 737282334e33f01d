// CommandList: a frame's primitives written into one flat array of numbers and one string of
// UTF-8, so a backend on the far side of a language boundary (the browser's canvas, in
// JavaScript) reads a whole frame in one call. Replay carries a list out on any other sink.
//
// Layout of `ops`: an opcode, then its operands (colours as four bytes 0..255):
//   kRegion x y w h  r g b a
//   kClip   x y w h
//   kFill   x y w h  r g b a  radius
//   kText   offset length bold px x y  r g b a      (text = strings[offset, offset + length))
//   kPicture offset length x y w h  r g b a
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/paint/paint_sink.h"

namespace platform::paint {

class CommandList final : public PaintSink {
 public:
  enum Op { kRegion = 1, kClip = 2, kFill = 3, kText = 4, kPicture = 5 };

  void BeginRegion(const PixelRect& region, Rgba8 background) override;
  void Clip(const PixelRect& clip) override;
  void Fill(const Rect& r, Rgba8 colour, float radius) override;
  void Text(std::string_view text, bool bold, int px, float x, float y, Rgba8 colour) override;
  void Picture(std::string_view utf8, const Rect& dst, Rgba8 colour) override;

  void Clear() {
    ops_.clear();
    strings_.clear();
  }
  bool empty() const { return ops_.empty(); }
  const std::vector<float>& ops() const { return ops_; }
  const std::string& strings() const { return strings_; }

 private:
  void Put(std::initializer_list<float> values) { ops_.insert(ops_.end(), values); }
  void PutColour(Rgba8 c) { Put({float(c.r), float(c.g), float(c.b), float(c.a)}); }
  void PutString(std::string_view s);

  std::vector<float> ops_;
  std::string strings_;
};

// Carries out the primitives of `ops` / `strings` on `sink`; false (and stops) at a malformed
// list.
bool Replay(const std::vector<float>& ops, std::string_view strings, PaintSink& sink);

}  // namespace platform::paint
