// Button: a clickable widget with an enabled (interactable) state and click listeners. A player's
// click does nothing while the button is disabled or its object is not active in the hierarchy.
// Listeners bound by name ("Class.Operation" with an optional number) are kept as bindings so
// that tests and tools can see what a button calls.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace platform {

class Button final : public Component {
  TK_COMPONENT(Button)
 public:
  Button() = default;
  void Awake() override { gameObject().raycast_target = true; }

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);

  // A player's click (pointer or script): runs the listeners when enabled and visible.
  // Returns whether the listeners ran.
  bool Click();

  int AddListener(std::function<void()> fn);
  void RemoveAllListeners();
  std::size_t listener_count() const { return listeners_.size(); }

  // Binds the click to a named operation of the scene, looked up at click time.
  void Bind(std::string operation, std::optional<int> arg = std::nullopt);
  struct Binding {
    std::string operation;
    std::optional<int> arg;
  };
  const std::vector<Binding>& bindings() const { return bindings_; }

  bool HasUpdate() const override { return false; }
  // The engine delivers a player's click here like any other click handler's.
  bool HandlesClick() const override { return true; }
  void OnPointerClick() override { Click(); }
  bool GreysSubtree() const override { return !interactable_; }

 private:
  bool interactable_ = true;
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  std::vector<Binding> bindings_;
  int next_id_ = 1;
};

}  // namespace platform
