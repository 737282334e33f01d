// Text: a label (UTF-8) with a colour. Passive: it takes no pointer events.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/ui/colour.h"
#include "platform/ui/text_align.h"

namespace platform {

class Text final : public Component {
  TK_COMPONENT(Text)
 public:
  explicit Text(std::string text = {}, float size = 24, Colour colour = Colour::White())
      : text_(std::move(text)), colour_(colour), size_(size) {}

  const std::string& text() const { return text_; }
  void SetText(std::string_view text) {
    if (text_ == text) return;
    text_.assign(text);
    gameObject().MarkDirty();
  }
  const Colour& colour() const { return colour_; }
  void SetColour(Colour c) {
    if (colour_ == c) return;
    colour_ = c;
    gameObject().MarkDirty();
  }

  // Drawing hints for the backend.
  float size() const { return size_; }
  TextAlign align = TextAlign::Center;
  bool bold = false;
  // A shorter form of the same text (a long number in short notation), drawn instead when the
  // text itself would have to shrink below a legible size. Empty: the text shrinks as needed.
  // Set it before SetText, which marks the object for redrawing.
  std::string compact_text;
  // The game's own wording drawn in place of the text, which stays as it was set (what scripts
  // and the rules read): a number that would need an exponent drawn short, or a caption that
  // reads better on screen. Empty: the text itself is drawn.
  const std::string& drawn_text() const { return drawn_text_; }
  void SetDrawnText(std::string_view drawn) {
    if (drawn_text_ == drawn) return;
    drawn_text_.assign(drawn);
    gameObject().MarkDirty();
  }
  // What the painter draws.
  const std::string& shown_text() const { return drawn_text_.empty() ? text_ : drawn_text_; }

  bool HasUpdate() const override { return false; }
  // The text wrapped and shrunk into the rectangle; the compact form where the text would go
  // below a legible size. Under a disabled button it fades.
  void Paint(paint::PaintRecorder& rec, const paint::PaintFrame& frame) const override;

 private:
  std::string text_;
  std::string drawn_text_;
  Colour colour_;
  float size_;
};

}  // namespace platform
