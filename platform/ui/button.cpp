/*
 * Runs a button's listeners in the order they were added; a named scene operation becomes one more
 * listener, so both kinds take the same path through Click.
 */
#include "platform/ui/button.h"

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/log/debug_log.h"

namespace platform {

void Button::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  gameObject().MarkDirty();
}

bool Button::Click() {
  if (!interactable_ || !gameObject().activeInHierarchy()) return false;
  // Copy first: a listener may add or remove listeners (the rewarded video does).
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners) fn();
  return true;
}

int Button::AddListener(std::function<void()> fn) {
  listeners_.emplace_back(next_id_, std::move(fn));
  // Returns the id just stored, then steps on: 1, 2, 3, with no restart after RemoveAllListeners.
  return next_id_++;
}

void Button::RemoveAllListeners() { listeners_.clear(); }

void Button::Bind(std::string operation, std::optional<int> arg) {
  bindings_.push_back({operation, arg});
  // A failed call is logged and not thrown from here, so later listeners still run.
  AddListener([this, operation, arg] {
    auto result = scene().Call(operation, arg);
    if (!result.ok) log().Error("Button " + gameObject().Path() + ": " + result.error);
  });
}

}  // namespace platform
