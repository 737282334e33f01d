// KeyboardShortcuts: the game's keys. Escape closes the topmost open panel (what its close
// button does) and does nothing when none is open; Enter confirms the topmost dialog; 1 to 6
// press the bottom bar's buttons by their place, when they are shown and enabled and no dialog is
// open; F1 or ? shows and hides the list of keys. No key taps the product, and while an ad has
// the screen no key does anything.
#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/component.h"

namespace platform { class Button; }

namespace game {

class KeyboardShortcuts final : public platform::Component {
  TK_COMPONENT(KeyboardShortcuts)
 public:
  static constexpr int kBarKeys = 6;

  // Panels in the order they cover each other, topmost first. A dialog has a confirm button; a
  // modal layer holds back the number keys while it is open.
  struct Layer {
    platform::GameObject* panel = nullptr;
    platform::Button* close = nullptr;
    platform::Button* confirm = nullptr;
    bool modal = false;
  };
  std::vector<Layer> layers;
  std::vector<platform::Button*> bar_buttons;  // slot 0 answers key 1
  platform::GameObject* help = nullptr;        // the list of keys, also the topmost layer

  void Update() override;

  // The topmost open layer, or nullptr.
  const Layer* Topmost() const;

 private:
  bool Pressed(std::string_view key) const;
};

}  // namespace game
