/*
 * Decides for each event whether the ad card, a focused input field or the engine gets it. The two
 * flags carry the choice made at the press through to its moves and release, so the engine sees a
 * gesture from its start or not at all.
 */
#include "platform/input/player_input.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/input/widget_input.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"

namespace platform {

namespace {
constexpr float kWheelStep = 60;  // canvas units per wheel notch
}

bool PlayerInput::card_up() const { return overlay_.card && overlay_.card(); }

void PlayerInput::Press(float x, float y) {
  if (card_up()) {
    // The ad placeholder covers the game: the click is its own.
    press_on_overlay_ = true;
    if (overlay_.click) overlay_.click(x, y);
    return;
  }
  press_on_overlay_ = false;
  pointer_down_ = true;
  // Focus is settled before the engine handles the press, using the same point for the hit test.
  if (Scene* scene = engine_.scene()) DropFocusExcept(*scene, engine_.HitTest(x, y));
  engine_.PointerDown(x, y);
}

void PlayerInput::Move(float x, float y) {
  if (pointer_down_ && !press_on_overlay_) engine_.PointerMove(x, y);
}

void PlayerInput::Release(float x, float y) {
  // A release without a game press, or after one on the card, only resets the flags.
  if (!pointer_down_ || press_on_overlay_) {
    press_on_overlay_ = false;
    pointer_down_ = false;
    return;
  }
  pointer_down_ = false;
  engine_.PointerUp(x, y);
}

void PlayerInput::Wheel(float x, float y, float notches) {
  Scene* scene = engine_.scene();
  if (!scene || card_up()) return;
  // The sign is flipped: one notch away from the player passes -60.
  if (ScrollView* view = ScrollViewAt(*scene, x, y)) view->ScrollBy(-notches * kWheelStep);
}

bool PlayerInput::WantsText() const {
  Scene* scene = engine_.scene();
  return scene && FocusedField(*scene) != nullptr;
}

void PlayerInput::Key(std::string_view name, bool repeat, bool types_text) {
  // A held backspace keeps deleting; repeats of other keys are dropped.
  if (repeat && name != "backspace") return;
  Scene* scene = engine_.scene();
  if (InputField* field = scene ? FocusedField(*scene) : nullptr) {
    // Typing goes to the field; only keys that type nothing reach the game.
    if (name == "backspace") {
      BackspaceIn(*field);
      return;
    }
    if (name == "return" || name == "keypad enter" || name == "enter" || name == "escape") {
      field->focused = false;
      field->gameObject().MarkDirty();
      return;
    }
    // Typing "d" in a field must not also trigger a game key.
    if (types_text) return;
  }
  // Catches a repeated backspace when no field has the focus.
  if (repeat || name.empty()) return;
  engine_.KeyDown(std::string(name));
}

void PlayerInput::Text(std::string_view utf8) {
  if (Scene* scene = engine_.scene())
    if (InputField* field = FocusedField(*scene)) TypeInto(*field, utf8);
}

}  // namespace platform
