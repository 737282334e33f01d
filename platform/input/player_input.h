// PlayerInput: what a backend does with the player's pointer and keys, once for the window and
// the browser page. Positions are canvas units (the backend maps its pixels through the
// letterbox). Presses go to the engine, which finds what they hit (an ad card on the scene's top
// layer covers the game); a press takes the focus from the input fields it did not hit; the wheel
// scrolls the list under the pointer unless the top layer covers it; keys type into a focused
// field or reach the engine by name.
#pragma once

#include <string_view>

namespace platform {

class Engine;

class PlayerInput {
 public:
  explicit PlayerInput(Engine& engine) : engine_(engine) {}

  void Press(float x, float y);
  void Move(float x, float y);
  void Release(float x, float y);
  // The press ends without a tap (a pinch's second finger, the system's pointer cancel).
  void Cancel();
  // Wheel notches (positive: away from the player, scrolling the list up).
  void Wheel(float x, float y, float notches);
  // A key by its lower-case name ("escape", "return", "backspace", "d"); `types_text` when it
  // types a printable character (that arrives through Text).
  void Key(std::string_view name, bool repeat, bool types_text);
  // Text typed: into the focused input field, else a punctuation mark reaches the engine as the
  // key of that name ("?").
  void Text(std::string_view utf8);
  // Whether an input field has the focus (the backend then shows its keyboard or text input).
  bool WantsText() const;

 private:
  Engine& engine_;
  bool pointer_down_ = false;
};

}  // namespace platform
