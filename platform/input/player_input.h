// PlayerInput: what a backend does with the player's pointer and keys, once for the window and
// the browser page. Positions are canvas units (the backend maps its pixels through the
// letterbox). While an ad card covers the game, presses are the card's; a press elsewhere takes
// the focus from the input fields it did not hit; the wheel scrolls the list under the pointer;
// keys type into a focused field or reach the engine by name.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/ads/ad_overlay.h"

namespace platform {

class Engine;

class PlayerInput {
 public:
  struct Overlay {
    // The ad card on the screen, if any, and where clicks on it go.
    std::function<std::optional<AdOverlay>()> card;
    std::function<void(float x, float y)> click;
  };
  PlayerInput(Engine& engine, Overlay overlay) : engine_(engine), overlay_(std::move(overlay)) {}

  void Press(float x, float y);
  void Move(float x, float y);
  void Release(float x, float y);
  // Wheel notches (positive: away from the player, scrolling the list up).
  void Wheel(float x, float y, float notches);
  // A key by its lower-case name ("escape", "return", "backspace", "d"); `types_text` when it
  // types a printable character (that arrives through Text).
  void Key(std::string_view name, bool repeat, bool types_text);
  void Text(std::string_view utf8);
  // Whether an input field has the focus (the backend then shows its keyboard or text input).
  bool WantsText() const;
  bool card_up() const;

 private:
  Engine& engine_;
  Overlay overlay_;
  bool press_on_overlay_ = false;
  bool pointer_down_ = false;
};

}  // namespace platform
