#include "platform/input/player_input.h"

#include <cctype>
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

void PlayerInput::Press(float x, float y) {
  pointer_down_ = true;
  if (Scene* scene = engine_.scene()) DropFocusExcept(*scene, engine_.HitTest(x, y));
  engine_.PointerDown(x, y);
}

void PlayerInput::Move(float x, float y) {
  if (pointer_down_) engine_.PointerMove(x, y);
}

void PlayerInput::Release(float x, float y) {
  if (!pointer_down_) return;
  pointer_down_ = false;
  engine_.PointerUp(x, y);
}

void PlayerInput::Cancel() {
  if (!pointer_down_) return;
  pointer_down_ = false;
  engine_.PointerCancel();
}

void PlayerInput::Wheel(float x, float y, float notches) {
  Scene* scene = engine_.scene();
  if (!scene) return;
  // What lies on the top layer (the ad card) covers the lists under it.
  if (const GameObject* top = scene->top_layer_if_made())
    for (const GameObject* o = engine_.HitTest(x, y); o; o = o->parent())
      if (o == top) return;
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
  Scene* scene = engine_.scene();
  if (InputField* field = scene ? FocusedField(*scene) : nullptr) {
    TypeInto(*field, utf8);
    return;
  }
  // A typed punctuation mark reaches the game by the character itself ("?"), which no key name
  // gives on every layout; letters and digits arrive by their key names.
  if (utf8.size() == 1 && std::ispunct(static_cast<unsigned char>(utf8[0])))
    engine_.KeyDown(std::string(utf8));
}

}  // namespace platform
