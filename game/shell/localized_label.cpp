/*
 * Picks one of two captions once at start and hands it to the object's text label or, without one,
 * to its input field's placeholder.
 */
#include "game/shell/localized_label.h"

#include "game/data/keys.h"
#include "platform/prefs/preferences_store.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace game {

void LocalizedLabel::Start() {
  const std::string& text = prefs().GetString(kLang) == "en" ? en_ : ru_;
  if (auto* label = GetComponent<platform::Text>()) {
    if (drawn_)
      label->SetDrawnText(text);
    else
      label->SetText(text);
  }
  else if (auto* field = GetComponent<platform::InputField>())
    field->placeholder = text;
}

}  // namespace game
