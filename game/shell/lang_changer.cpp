/*
 * Flips the saved language code and lets a scene reload choose the texts again. ChangeLang raises
 * a flag in the run state, which lasts through the reload, and the next Start lowers it.
 */
#include "game/shell/lang_changer.h"

#include "game/data/keys.h"
#include "platform/engine/engine.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene_fields.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/text.h"

namespace game {

void LangChanger::Start() {
  if (lang_text) lang_text->SetText(platform::AsciiUpper(prefs().GetString(kLang)));
  state_.run.lang_changed = false;
}

void LangChanger::DescribeFields(platform::SceneFields& f) { f.Ref("lang_text", lang_text); }

void LangChanger::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("ChangeLang", [this] { ChangeLang(); });
}

void LangChanger::ChangeLang() {
  // Anything but "en" (also an empty or unknown code) switches to English.
  prefs().SetString(kLang, prefs().GetString(kLang) == "en" ? "ru" : "en");
  // Set before the reload, so components of the new scene already find it when they start.
  state_.run.lang_changed = true;
  engine().ReloadScene();
}

}  // namespace game
