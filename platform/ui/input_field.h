// InputField: a one-line text entry (the developer tools' id and amount fields). The window
// routes typed text to the focused field.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace platform {

class InputField final : public Component {
  TK_COMPONENT(InputField)
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string_view t) {
    if (text_ == t) return;
    text_.assign(t);
    gameObject().MarkDirty();
  }
  std::string placeholder;
  bool focused = false;
  bool HandlesClick() const override { return true; }
  void OnPointerClick() override { focused = true; gameObject().MarkDirty(); }
  bool HasUpdate() const override { return false; }
  // A framed line of text (or the placeholder), outlined and with a caret while focused.
  void Paint(paint::PaintRecorder& rec, const paint::PaintFrame& frame) const override;

 private:
  std::string text_;
};

}  // namespace platform
