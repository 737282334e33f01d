#include "game/shell/tap_hint.h"

#include "game/data/keys.h"
#include "platform/engine/game_object.h"
#include "platform/prefs/preferences_store.h"
#include "platform/ui/text.h"

namespace game {

void TapHint::Start() {
  // A save that has never been tapped (older saves counted no taps, but broke products).
  auto& p = prefs();
  shown_ = p.GetInt(kStatTaps) == 0 && p.GetFloat(kProdsSmashedFixed) == 0;
  if (auto* text = GetComponent<platform::Text>())
    text->SetText(p.GetString(kLang) == "en" ? "↓ Tap the egg! ↓" : "↓ Нажмите на яйцо! ↓");
  gameObject().SetActive(shown_);
}

void TapHint::Update() {
  if (shown_ && prefs().GetInt(kStatTaps) > 0) {
    shown_ = false;
    gameObject().SetActive(false);
  }
}

}  // namespace game
