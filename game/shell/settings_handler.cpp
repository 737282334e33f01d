/*
 * Runs the settings panel: a switch stores a preference and redraws the labels from it, while save
 * codes, backups and save files go through helpers that replace the running game. ShowSettings
 * reads the stored preferences afresh, so a switch must write its key before calling it. Changes
 * that reload the scene leave what has to outlive it in state_.run, where the next Start reads the
 * paste result and the wish to reopen the panel, then clears both. Pasting takes two steps joined
 * by pending_code_, and restoring a backup depends on listed_, which OpenBackups fills.
 */
#include "game/shell/settings_handler.h"

#include "game/data/keys.h"
#include "game/shell/lang_changer.h"
#include "game/shell/next_goal_handler.h"
#include "game/shell/number_notation.h"
#include "game/shell/panels_controller.h"
#include "game/shell/save_code.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/save_file_transfer.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/media/audio_source.h"
#include "platform/prefs/preferences_store.h"
#include "platform/save/save_keeper.h"
#include "platform/ui/button.h"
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
  f.Ref("backups_panel", backups_panel);
  f.List("backup_rows", backup_rows);
  f.Ref("backups_text", backups_text);
  f.Ref("export_file_button", export_file_button);
  f.Ref("import_file_button", import_file_button);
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
  ops.Add("OpenBackups", [this] { OpenBackups(); });
  ops.Add("CloseBackups", [this](int) { CloseBackups(); });
  ops.Add("RestoreBackup", [this](int row) { RestoreBackup(row); });
  ops.Add("ExportSaveFile", [this] { ExportSaveFile(); });
  ops.Add("ImportSaveFile", [this] { ImportSaveFile(); });
}

namespace {

// Why a backup was taken, as its row says it.
struct ReasonWords {
  const char* reason;
  const char* ru;
  const char* en;
};
// The first word of each entry is compared exactly with the reason stored in a backup, so changing
// it here alone would make the row show the raw word.
constexpr ReasonWords kReasons[] = {
    {"timer", "по таймеру", "timed"},
    {"quit", "при выходе", "at quit"},
    {"bankruptcy", "перед банкротством", "before bankruptcy"},
    {"restore", "перед восстановлением", "before a restore"},
    {"import", "перед загрузкой", "before an import"},
};

std::string ReasonText(const std::string& reason, bool en) {
  for (const ReasonWords& w : kReasons)
    if (reason == w.reason) return en ? w.en : w.ru;
  // A reason missing from the table is shown as stored, in either language, rather than leaving
  // the caption without one.
  return reason;
}

}  // namespace

bool SettingsHandler::SoundOn(const platform::PreferencesStore& prefs) {
  // A missing key counts as on, so a new save has sound; once the key exists, 0 alone means off.
  return !prefs.HasKey(kSoundOn) || prefs.GetInt(kSoundOn) != 0;
}

bool SettingsHandler::StillEffects(const platform::PreferencesStore& prefs,
                                   bool system_reduces_motion) {
  // The system's wish counts only until the player chooses. A stored 0 then keeps the effects
  // moving even where the system asks for less motion.
  if (!prefs.HasKey(kReduceMotion)) return system_reduces_motion;
  return prefs.GetInt(kReduceMotion) != 0;
}

void SettingsHandler::Start() {
  // Taking files in and out needs both the platform's transfer and a save keeper; with either
  // missing, both buttons are hidden.
  const bool transfer = engine().save_files() != nullptr && engine().services().saves != nullptr;
  if (export_file_button) export_file_button->SetActive(transfer);
  if (import_file_button) import_file_button->SetActive(transfer);
  if (backups_panel) backups_panel->SetActive(false);
  ShowSettings();
  // A code that was still waiting for an answer is dropped here and its dialog hidden, so the two
  // start out in agreement.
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
  // Cleared once told, so a later reload for another cause, such as a change of notation, does not
  // repeat the message.
  state_.run.pasted_code = PastedCode::kNone;
  if (state_.run.reopen_settings_panel) {
    // The wish holds for one start: it is cleared even if no PanelsController is found, so it
    // can't open the panel at some later reload.
    state_.run.reopen_settings_panel = false;
    if (auto* panels = GetComponent<PanelsController>()) panels->SetPanel(kPanelIndex);
  }
}

void SettingsHandler::ToggleSound() {
  // Writes the opposite of what SoundOn reports, not of the raw value: with no key stored, sound
  // is on, so the first tap writes 0.
  prefs().SetInt(kSoundOn, SoundOn(prefs()) ? 0 : 1);
  ShowSettings();
}

void SettingsHandler::ToggleGoal() {
  prefs().SetInt(kShowGoal, NextGoalHandler::Shown(prefs()) ? 0 : 1);
  // The goal line is a separate component on the same object and is told to redraw at once, after
  // the key is written.
  if (auto* goal = GetComponent<NextGoalHandler>()) goal->Refresh();
  ShowSettings();
}

void SettingsHandler::ToggleMotion() {
  // The toggle starts from the effect in force. With no key and a system that reduces motion, the
  // effects are still, so the first tap writes 0 and overrides the system.
  prefs().SetInt(kReduceMotion, StillEffects(prefs(), system_reduces_motion) ? 0 : 1);
  ShowSettings();
}

void SettingsHandler::ChangeLanguage() {
  // Leaves before the reopen flag is set; otherwise a flag with no reload behind it would open the
  // settings at the next unrelated one.
  if (!lang_changer) return;
  state_.run.reopen_settings_panel = true;
  lang_changer->ChangeLang();
}

void SettingsHandler::ChangeNotation() {
  // The notation is stored by name, and each tap moves on to the one NextNotation gives after the
  // current one.
  prefs().SetString(kNotation, NotationName(NextNotation(ReadNotation(prefs()))));
  // The same reload as a language switch: the player never left, so no offline earnings.
  state_.run.lang_changed = true;
  // Must be set before the reload is asked for, as the Start that follows reads it.
  state_.run.reopen_settings_panel = true;
  engine().ReloadScene();
}

void SettingsHandler::CopySaveCode() {
  const bool en = prefs().GetString(kLang) == "en";
  // An empty code means there is none to copy, so it is told apart from a clipboard that refuses
  // the text.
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
  // For " AB\\n" first is 1 and last is 2, so two characters are kept. Blank or empty text gives
  // npos, which the next line must catch because substr throws on a start past the end.
  const auto last = code.find_last_not_of(" \t\r\n");
  code = first == std::string::npos ? std::string() : code.substr(first, last - first + 1);
  if (code.empty()) {
    Say("The clipboard holds no save code", "В буфере обмена нет кода");
    return;
  }
  // This step only checks, and the import waits for ConfirmPaste. The detail of a refusal goes to
  // the log, while the player reads a text chosen by the kind of problem.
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
  // Covers a confirmation with no code waiting, such as a second tap after the first has taken the
  // code.
  if (pending_code_.empty()) return;
  const std::string code = std::move(pending_code_);
  // A moved-from string may hold anything, so it is emptied explicitly; the check above relies on
  // empty meaning that no code waits.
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
  // Forgetting the code matters as much as hiding the dialog: a ConfirmPaste that came later would
  // otherwise still import it.
  pending_code_.clear();
  Say("Nothing changed", "Ничего не изменилось");
}

void SettingsHandler::Say(const std::string& english, const std::string& russian) {
  if (save_code_text) save_code_text->SetText(prefs().GetString(kLang) == "en" ? english : russian);
}

// Takes Russian first and English second, the reverse of Say, so swapped arguments compile and
// show the wrong language. The text in more is appended as it is, in both languages, and a null
// label is ignored.
void SettingsHandler::SayIn(platform::Text* where, const char* ru, const char* en,
                          const std::string& more) {
  if (where) where->SetText((prefs().GetString(kLang) == "en" ? en : ru) + more);
}

void SettingsHandler::OpenBackups() {
  const bool en = prefs().GetString(kLang) == "en";
  const platform::SaveKeeper* keeper = engine().services().saves;
  // Rebuilt at each opening, so a tapped row is looked up among the ids gathered for the list now
  // shown.
  listed_.clear();
  std::vector<platform::BackupEntry> entries;
  if (keeper) entries = keeper->shelf().List();
  for (std::size_t i = 0; i < backup_rows.size(); ++i) {
    platform::GameObject* row = backup_rows[i];
    if (!row) continue;
    // Rows left over are hidden: with 2 backups and 5 rows, the last 3 go. Backups beyond the
    // number of rows are not listed.
    if (i >= entries.size()) {
      row->SetActive(false);
      continue;
    }
    const platform::BackupEntry& e = entries[i];
    std::string caption = "№" + std::to_string(e.id) + "  ";
    if (e.archive) {
      // Keeps at most the first 16 characters of the creation time; a shorter text is taken whole,
      // since substr from 0 can't throw.
      caption += e.archive->created.substr(0, 16) + "  " + ReasonText(e.reason, en);
      if (e.before_set_aside) caption += en ? " (kept)" : " (сохранена)";
    } else if (e.unreadable) {  // the system refused the read: the backup may well be whole
      caption += en ? "unreadable" : "не читается";
    } else {
      caption += en ? "damaged" : "повреждена";
    }
    row->SetActive(true);
    if (auto* text = row->Find("Text"))
      if (auto* label = text->GetComponent<platform::Text>()) label->SetText(caption);
    // A damaged or unreadable backup keeps its row, so the player sees that it exists, but the
    // button works only when its archive was read.
    if (auto* button = row->GetComponent<platform::Button>()) button->SetInteractable(e.archive.has_value());
    // The id is stored whether or not the button works, so a damaged entry does not shift the ids
    // of those after it.
    listed_.push_back(e.id);
  }
  if (!keeper)
    SayIn(backups_text, "Копии здесь не ведутся", "This game keeps no backups");
  else if (entries.empty())
    SayIn(backups_text, "Копий пока нет: первая будет через 10 минут игры",
        "No backups yet: the first comes after 10 minutes of play");
  else
    SayIn(backups_text, "Нажмите на копию, чтобы вернуть её; текущая игра сохранится копией",
        "Tap a backup to bring it back; the game now is backed up first");
  if (backups_panel) backups_panel->SetActive(true);
}

void SettingsHandler::CloseBackups() {
  if (backups_panel) backups_panel->SetActive(false);
}

void SettingsHandler::RestoreBackup(int row) {
  // The row number comes from the operation, so it is checked first. The negative test must
  // precede the cast, which would turn -1 into a huge index. Before the first OpenBackups the list
  // is empty and any row is ignored.
  if (row < 0 || static_cast<std::size_t>(row) >= listed_.size()) return;
  // The game:: prefix is needed: inside the class, the plain name finds this method and hides the
  // free function. A returned value is the reason for refusal, shown after the prefix text.
  if (const auto refused = game::RestoreBackup(*this, state_, listed_[static_cast<std::size_t>(row)]))
    SayIn(backups_text, "Копия не подошла: ", "Backup refused: ", *refused);
  // Otherwise the scene reloads on the backup at the end of this frame.
}

void SettingsHandler::ExportSaveFile() {
  platform::SaveFileTransfer* transfer = engine().save_files();
  platform::SaveKeeper* keeper = engine().services().saves;
  // Repeats the condition under which Start shows the button, because the operation can be called
  // without it.
  if (!transfer || !keeper) return;
  transfer->Offer("tapkitchen.tksave", keeper->ExportFile());
  SayIn(backups_text, "Файл сохранения отдан браузеру", "Save file handed to the browser");
}

void SettingsHandler::ImportSaveFile() {
  // This only asks for a file; nothing is imported until its bytes reach ImportFileBytes.
  if (platform::SaveFileTransfer* transfer = engine().save_files()) transfer->Ask();
}

void SettingsHandler::ImportFileBytes(std::string_view bytes) {
  if (const auto refused = game::ImportSaveFile(*this, state_, bytes))
    SayIn(backups_text, "Файл не принят: ", "File refused: ", *refused);
  // Otherwise the scene reloads on the file's save at the end of this frame.
}

void SettingsHandler::ShowSettings() {
  const bool en = prefs().GetString(kLang) == "en";
  const bool sound = SoundOn(prefs());
  // Every sound of the scene follows the switch: the tap's click and the cues.
  if (tap_sound) tap_sound->muted = !sound;
  // Walks the whole scene and sets both states, so turning sound back on unmutes the same sources
  // that turning it off muted.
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
    // The words for plain notation are set beforehand, so kPlain has nothing to change and an
    // unlisted value would read as plain.
    switch (ReadNotation(prefs())) {
      case Notation::kShort: ru = "краткие (1.5K)"; eng = "short (1.5K)"; break;
      case Notation::kScientific: ru = "научные (1.5e3)"; eng = "scientific (1.5e3)"; break;
      case Notation::kPlain: break;
    }
    notation_text->SetText(std::string(en ? "Numbers: " : "Числа: ") + (en ? eng : ru));
  }
}

}  // namespace game
