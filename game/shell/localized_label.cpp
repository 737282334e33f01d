#include "game/shell/localized_label.h"

#include "game/data/keys.h"
#include "platform/prefs/preferences_store.h"
#include "platform/ui/text.h"

namespace game {

void LocalizedLabel::Start() {
  if (auto* label = GetComponent<platform::Text>())
    label->SetText(prefs().GetString(kLang) == "en" ? en_ : ru_);
}

}  // namespace game
