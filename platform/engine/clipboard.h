// Clipboard: the text the player copies out of the game and pastes into it (the save code). The
// window puts the desktop's clipboard behind it; without a window (tests, scripts) the engine
// keeps the text in memory, so the same buttons work headless.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Empty when the clipboard holds no text.
  virtual std::string GetText() const = 0;
  // False when the text could not be handed to the clipboard.
  virtual bool SetText(std::string_view text) = 0;
};

class MemoryClipboard final : public Clipboard {
 public:
  std::string GetText() const override { return text_; }
  bool SetText(std::string_view text) override {
    text_ = std::string(text);
    return true;
  }

 private:
  std::string text_;
};

}  // namespace platform
