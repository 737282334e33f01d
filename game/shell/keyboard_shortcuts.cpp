#include "game/shell/keyboard_shortcuts.h"

#include <string>

#include "platform/ads/ad_service.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"

namespace game {

bool KeyboardShortcuts::Pressed(std::string_view key) const {
  return engine().KeyDownThisFrame(key);
}

const KeyboardShortcuts::Layer* KeyboardShortcuts::Topmost() const {
  for (const Layer& l : layers)
    if (l.panel && l.panel->activeInHierarchy()) return &l;
  return nullptr;
}

void KeyboardShortcuts::Update() {
  // Most frames have no key at all, and every shortcut below needs one.
  if (!engine().AnyKeyDownThisFrame()) return;
  // The ad card covers the game; it takes clicks only.
  if (ads().showing()) return;
  if ((Pressed("f1") || Pressed("?")) && help) {
    help->SetActive(!help->activeSelf());
    return;
  }
  const Layer* top = Topmost();
  if (Pressed("escape")) {
    if (top && top->close) top->close->Click();
    return;
  }
  if (Pressed("return") || Pressed("keypad enter")) {
    if (top && top->confirm) top->confirm->Click();
    return;
  }
  if (top && top->modal) return;
  for (int k = 1; k <= kBarKeys && k <= static_cast<int>(bar_buttons.size()); ++k) {
    const std::string digit = std::to_string(k);
    if (!Pressed(digit) && !Pressed("keypad " + digit)) continue;
    // Button::Click does nothing for a hidden or disabled button.
    if (platform::Button* b = bar_buttons[k - 1]) b->Click();
    return;
  }
}

}  // namespace game
