// SettingsHandler: the settings panel behind the gear on the main screen. Sound on or off
// ("SoundOn", which the product's tap sound follows), the next goal's line ("ShowGoal"), moving
// effects or still marks ("ReduceMotion", which HitEffects follows), the language (the language switch of the
// rules), the notation of numbers ("Notation"), the save code (the whole save as text, copied to
// the clipboard and pasted back, after the player confirmed that it replaces the whole game), the
// backups (listed over the panel, a tap restores one), a save file taken out and brought in where
// the platform has dialogs for it (the page), and the statistics (StatisticsHandler draws them).
// A change of language or notation reloads the scene, as the language switch always has, so
// every label is built again; the panel opens again after such a reload.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform { class AudioSource; class GameObject; class PreferencesStore; class Text; }

namespace game {

class LangChanger;

class SettingsHandler final : public platform::Component {
  TK_COMPONENT(SettingsHandler)
 public:
  explicit SettingsHandler(KitchenState& state) : state_(state) {}

  // The settings panel's index among the main panels.
  static constexpr int kPanelIndex = 5;
  platform::Text* sound_text = nullptr;
  platform::Text* language_text = nullptr;
  platform::Text* notation_text = nullptr;
  platform::Text* goal_text = nullptr;  // the switch of the next goal's line ("ShowGoal")
  platform::Text* motion_text = nullptr;
  // The system asks for less motion (SceneOptions): what "ReduceMotion" missing means.
  bool system_reduces_motion = false;
  // What the last copy or paste of the save code did, in the player's language.
  platform::Text* save_code_text = nullptr;
  // The dialog that asks before a pasted code replaces the game; hidden until a good code waits.
  platform::GameObject* paste_confirm = nullptr;
  platform::AudioSource* tap_sound = nullptr;
  LangChanger* lang_changer = nullptr;
  // The list of backups over the panel: its rows (buttons with a caption), and a line under them.
  platform::GameObject* backups_panel = nullptr;
  std::vector<platform::GameObject*> backup_rows;
  platform::Text* backups_text = nullptr;
  // Under the list of backups, shown only where the platform takes save files in and out
  // (Engine::save_files).
  platform::GameObject* export_file_button = nullptr;
  platform::GameObject* import_file_button = nullptr;

  void Start() override;
  bool HasUpdate() const override { return false; }
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  void ToggleSound();
  void ChangeLanguage();
  void ChangeNotation();
  void ToggleGoal();
  // Moving effects or still marks ("ReduceMotion"), the other way from what shows now.
  void ToggleMotion();
  void CopySaveCode();
  // Checks the clipboard's code; a good one waits for ConfirmPaste (or CancelPaste).
  void PasteSaveCode();
  void ConfirmPaste();
  void CancelPaste();
  void OpenBackups();
  void CloseBackups();
  // Restores the backup on row `row` of the list (newest first).
  void RestoreBackup(int row);
  void ExportSaveFile();
  void ImportSaveFile();
  // The bytes of the file the player picked after ImportSaveFile (the page hands them over).
  void ImportFileBytes(std::string_view bytes);

  static bool SoundOn(const platform::PreferencesStore& prefs);
  // Whether the hit effects are still marks: the player's "ReduceMotion", else the system's wish.
  static bool StillEffects(const platform::PreferencesStore& prefs, bool system_reduces_motion);

 private:
  void ShowSettings();
  void Say(const std::string& english, const std::string& russian);
  void SayIn(platform::Text* where, const char* ru, const char* en, const std::string& more = {});
  KitchenState& state_;
  std::string pending_code_;  // a checked code waiting for the player's yes
  std::vector<int64_t> listed_;  // the backup on each row of the list
};

}  // namespace game
