#include "game/shell/settings_handler.h"

#include "game/data/keys.h"
#include "game/shell/lang_changer.h"
#include "game/shell/next_goal_handler.h"
#include "game/shell/number_notation.h"
#include "game/shell/panels_controller.h"
#include "game/shell/save_code.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/media/audio_source.h"
#include "platform/prefs/preferences_store.h"
#include "platform/ui/text.h"

namespace game {

void SettingsHandler::DescribeFields(platform::SceneFields& f) {
  f.Ref("sound_text", sound_text);
  f.Ref("language_text", language_text);
  f.Ref("notation_text", notation_text);
  f.Ref("goal_text", goal_text);
  f.Ref("motion_text", motion_text);
  f.Ref("save_code_text", save_code_text);
  f.Ref("paste_confirm", paste_confirm);
  f.Ref("tap_sound", tap_sound);
  f.Ref("lang_changer", lang_changer);
}

void SettingsHandler::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("ToggleSound", [this] { ToggleSound(); });
  ops.Add("ChangeLanguage", [this] { ChangeLanguage(); });
  ops.Add("ChangeNotation", [this] { ChangeNotation(); });
  ops.Add("ToggleGoal", [this] { ToggleGoal(); });
  ops.Add("ToggleMotion", [this] { ToggleMotion(); });
  ops.Add("CopySaveCode", [this] { CopySaveCode(); });
  ops.Add("PasteSaveCode", [this] { PasteSaveCode(); });
  ops.Add("ConfirmPaste", [this] { ConfirmPaste(); });
  ops.Add("CancelPaste", [this] { CancelPaste(); });
}

bool SettingsHandler::SoundOn(const platform::PreferencesStore& prefs) {
  return !prefs.HasKey(kSoundOn) || prefs.GetInt(kSoundOn) != 0;
}

bool SettingsHandler::StillEffects(const platform::PreferencesStore& prefs,
                                   bool system_reduces_motion) {
  if (!prefs.HasKey(kReduceMotion)) return system_reduces_motion;
  return prefs.GetInt(kReduceMotion) != 0;
}

void SettingsHandler::Start() {
  ShowSettings();
  pending_code_.clear();
  if (paste_confirm) paste_confirm->SetActive(false);
  switch (state_.run.pasted_code) {
    case PastedCode::kLoaded:
      Say("The pasted save is loaded", "Вставленное сохранение загружено");
      break;
    case PastedCode::kNotPlaced:
      Say("The pasted save could not be put in place; nothing changed",
          "Вставленное сохранение не удалось загрузить; ничего не изменилось");
      break;
    case PastedCode::kNone:
      break;
  }
  state_.run.pasted_code = PastedCode::kNone;
  if (state_.run.reopen_settings_panel) {
    state_.run.reopen_settings_panel = false;
    if (auto* panels = GetComponent<PanelsController>()) panels->SetPanel(kPanelIndex);
  }
}

void SettingsHandler::ToggleSound() {
  prefs().SetInt(kSoundOn, SoundOn(prefs()) ? 0 : 1);
  ShowSettings();
}

void SettingsHandler::ToggleGoal() {
  prefs().SetInt(kShowGoal, NextGoalHandler::Shown(prefs()) ? 0 : 1);
  if (auto* goal = GetComponent<NextGoalHandler>()) goal->Refresh();
  ShowSettings();
}

void SettingsHandler::ToggleMotion() {
  prefs().SetInt(kReduceMotion, StillEffects(prefs(), system_reduces_motion) ? 0 : 1);
  ShowSettings();
}

void SettingsHandler::ChangeLanguage() {
  if (!lang_changer) return;
  state_.run.reopen_settings_panel = true;
  lang_changer->ChangeLang();
}

void SettingsHandler::ChangeNotation() {
  prefs().SetString(kNotation, NotationName(NextNotation(ReadNotation(prefs()))));
  // The same reload as a language switch: the player never left, so no offline earnings.
  state_.run.lang_changed = true;
  state_.run.reopen_settings_panel = true;
  engine().ReloadScene();
}

void SettingsHandler::CopySaveCode() {
  const bool en = prefs().GetString(kLang) == "en";
  const std::string code = SaveCodeOf(*this);
  std::string said;
  if (code.empty())
    said = en ? "This game keeps no save code" : "Код сохранения здесь недоступен";
  else if (!engine().clipboard().SetText(code))
    said = en ? "The clipboard cannot be reached" : "Буфер обмена недоступен";
  else
    said = en ? "Save code copied" : "Код сохранения скопирован";
  if (save_code_text) save_code_text->SetText(said);
}

void SettingsHandler::PasteSaveCode() {
  std::string code = engine().clipboard().GetText();
  // A code copied from a chat or a note often comes with a line break or spaces around it.
  const auto first = code.find_first_not_of(" \t\r\n");
  const auto last = code.find_last_not_of(" \t\r\n");
  code = first == std::string::npos ? std::string() : code.substr(first, last - first + 1);
  if (code.empty()) {
    Say("The clipboard holds no save code", "В буфере обмена нет кода");
    return;
  }
  if (const auto refused = CheckSaveCode(*this, code)) {
    log().Warn("save code refused: " + refused->detail);
    Say(RefusalText(refused->problem, true), RefusalText(refused->problem, false));
    return;
  }
  // The code replaces the whole game: the player says yes first.
  pending_code_ = std::move(code);
  if (paste_confirm) paste_confirm->SetActive(true);
}

void SettingsHandler::ConfirmPaste() {
  if (paste_confirm) paste_confirm->SetActive(false);
  if (pending_code_.empty()) return;
  const std::string code = std::move(pending_code_);
  pending_code_.clear();
  if (const auto refused = ImportSaveCode(*this, state_, code)) {
    log().Warn("save code refused: " + refused->detail);
    Say(RefusalText(refused->problem, true), RefusalText(refused->problem, false));
  }
  // The scene reloads on the pasted save at the end of this frame, as a new start of that save,
  // and the settings open again to say it worked.
}

void SettingsHandler::CancelPaste() {
  if (paste_confirm) paste_confirm->SetActive(false);
  pending_code_.clear();
  Say("Nothing changed", "Ничего не изменилось");
}

void SettingsHandler::Say(const std::string& english, const std::string& russian) {
  if (save_code_text) save_code_text->SetText(prefs().GetString(kLang) == "en" ? english : russian);
}

void SettingsHandler::ShowSettings() {
  const bool en = prefs().GetString(kLang) == "en";
  const bool sound = SoundOn(prefs());
  // Every sound of the scene follows the switch: the tap's click and the cues.
  if (tap_sound) tap_sound->muted = !sound;
  for (platform::Component* c : scene().ComponentsInOrder())
    if (auto* source = dynamic_cast<platform::AudioSource*>(c)) source->muted = !sound;
  if (sound_text)
    sound_text->SetText(en ? (sound ? "Sound: on" : "Sound: off") : (sound ? "Звук: вкл." : "Звук: выкл."));
  if (goal_text) {
    const bool goal = NextGoalHandler::Shown(prefs());
    goal_text->SetText(en ? (goal ? "Next goal: on" : "Next goal: off")
                          : (goal ? "Следующая цель: вкл." : "Следующая цель: выкл."));
  }
  if (motion_text) {
    const bool still = StillEffects(prefs(), system_reduces_motion);
    motion_text->SetText(en ? (still ? "Effects: still" : "Effects: moving")
                            : (still ? "Эффекты: без движения" : "Эффекты: в движении"));
  }
  if (language_text) language_text->SetText(en ? "Language: English" : "Язык: русский");
  if (notation_text) {
    const char* ru = "обычные";
    const char* eng = "plain";
    switch (ReadNotation(prefs())) {
      case Notation::kShort: ru = "краткие (1.5K)"; eng = "short (1.5K)"; break;
      case Notation::kScientific: ru = "научные (1.5e3)"; eng = "scientific (1.5e3)"; break;
      case Notation::kPlain: break;
    }
    notation_text->SetText(std::string(en ? "Numbers: " : "Числа: ") + (en ? eng : ru));
  }
}

}  // namespace game
