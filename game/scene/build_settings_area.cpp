// The settings: a gear on the main screen (left of the language button) opens main panel 5 with
// the sound, the language, the notation of numbers, the next goal's line, moving or still effects,
// the statistics, the save code and the backups (with, in the page, a save file out and in). Also
// the hint over the product on a new save.
#include "game/scene/scene_context.h"
#include "game/scene/widgets.h"
#include "game/shell/lang_changer.h"
#include "game/shell/localized_label.h"
#include "game/shell/settings_handler.h"
#include "game/shell/statistics.h"
#include "game/shell/tap_hint.h"
#include "platform/engine/scene_fields.h"

namespace game {

using platform::GameObject;

namespace {

// A wide button in the panel whose text the handler writes (on, off, the language's name, ...).
platform::Text& SettingRow(GameObject& panel, const char* name, float y, const char* operation) {
  auto& b = MakeButton(panel, name, 20, y, 500, 60, " ", std::string(operation), std::nullopt,
                       theme::kButton);
  return *b.gameObject().Find("Text")->GetComponent<platform::Text>();
}

// A button 64 high with a fixed label in both languages.
GameObject& LabelledButton(GameObject& parent, const char* name, float x, float y, float w,
                           const char* operation, const char* ru, const char* en,
                           platform::Colour colour = theme::kButton) {
  auto& b = MakeButton(parent, name, x, y, w, 64, ru, std::string(operation), std::nullopt, colour);
  b.gameObject().Find("Text")->AddComponent<LocalizedLabel>(ru, en);
  return b.gameObject();
}

platform::Text& Heading(GameObject& parent, const char* name, float y, float w, float h,
                        const char* ru, const char* en, float size) {
  auto& heading = MakeLabel(parent, name, 20, y, w, h, ru, size);
  heading.bold = true;
  heading.gameObject().AddComponent<LocalizedLabel>(ru, en);
  return heading;
}

// The gear on the main screen, the panel's title, and a row per setting.
void BuildSettingRows(SceneContext& ctx, SettingsHandler& settings) {
  auto& gear = MakeButton(*ctx.main_screen, "SettingsButton", 392, 16, 48, 44, {},
                          std::string("PanelsController.SetPanel"), SettingsHandler::kPanelIndex,
                          theme::kPanelDark);
  MakeImage(gear.gameObject(), "Icon", 6, 4, 36, 36, "emoji:2699");

  GameObject& panel = *ctx.settings_panel;
  Heading(panel, "Title", 16, 430, 54, "Настройки", "Settings", 32);
  MakeCloseButton(panel);

  auto& f = settings.fields();
  f.Set("sound_text", SettingRow(panel, "SoundButton", 86, "SettingsHandler.ToggleSound")
                          .gameObject());
  f.Set("language_text",
        SettingRow(panel, "LanguageButton", 152, "SettingsHandler.ChangeLanguage").gameObject());
  f.Set("notation_text",
        SettingRow(panel, "NotationButton", 218, "SettingsHandler.ChangeNotation").gameObject());
  f.Set("goal_text", SettingRow(panel, "GoalButton", 284, "SettingsHandler.ToggleGoal")
                         .gameObject());
  f.Set("motion_text", SettingRow(panel, "MotionButton", 350, "SettingsHandler.ToggleMotion")
                           .gameObject());
  settings.system_reduces_motion = ctx.options.system_reduces_motion;
  if (GameObject* product = ctx.main_screen->Find("Product")) f.Set("tap_sound", *product);
  if (GameObject* lang = ctx.main_screen->Find("LangButton")) f.Set("lang_changer", *lang);
}

void BuildStatistics(GameObject& panel, StatisticsHandler& statistics) {
  Heading(panel, "StatisticsTitle", 420, 500, 44, "Статистика", "Statistics", 26);
  auto& list = MakeLabel(panel, "StatisticsText", 30, 468, 480, 270, {}, 21, theme::kText,
                         platform::TextAlign::Left);
  statistics.fields().Set("statistics_text", list.gameObject());
}

// The save code: the whole save as text, to move it to another machine or keep it somewhere;
// and the button that opens the backups. Under them, which build this is, for a player's bug
// report.
void BuildSaveCode(SceneContext& ctx, platform::SceneFields& f) {
  GameObject& panel = *ctx.settings_panel;
  LabelledButton(panel, "CopySaveCodeButton", 20, 760, 160, "SettingsHandler.CopySaveCode",
                 "Копировать код", "Copy save code");
  LabelledButton(panel, "PasteSaveCodeButton", 190, 760, 160, "SettingsHandler.PasteSaveCode",
                 "Вставить код", "Paste save code");
  LabelledButton(panel, "BackupsButton", 360, 760, 160, "SettingsHandler.OpenBackups", "Копии",
                 "Backups");
  auto& said = MakeLabel(panel, "SaveCodeText", 20, 836, 500, 80, {}, 20, theme::kText);
  f.Set("save_code_text", said.gameObject());

  if (!ctx.options.version.empty())
    MakeLabel(panel, "VersionText", 20, 920, 500, 30, "Tap Kitchen " + ctx.options.version, 16);
}

// The list of backups, over the whole panel (made after the rest, so it is drawn over it): one
// row per backup the shelf can hold (the 10 newest, the one before a bankruptcy, the one before a
// set-aside), newest first; a tap on a row restores that backup. Under them the save file out
// and in, shown only where the platform takes files.
void BuildBackupsShelf(GameObject& panel, platform::SceneFields& f) {
  GameObject& shelf = MakePanel(panel, "BackupsPanel", 0, 0, 540, 960, theme::kPanel);
  Heading(shelf, "Title", 16, 430, 54, "Резервные копии", "Backups", 30);
  MakeCloseButton(shelf, "SettingsHandler.CloseBackups", 0);
  constexpr int kRows = 12;
  for (int i = 0; i < kRows; ++i) {
    auto& row = MakeButton(shelf, "Row" + std::to_string(i), 20, 84 + 60 * static_cast<float>(i),
                           500, 54, " ", std::string("SettingsHandler.RestoreBackup"), i,
                           theme::kButtonAlt);
    f.Append("backup_rows", row.gameObject());
  }
  f.Set("export_file_button",
        LabelledButton(shelf, "ExportFileButton", 20, 808, 245, "SettingsHandler.ExportSaveFile",
                       "В файл", "Export file"));
  f.Set("import_file_button",
        LabelledButton(shelf, "ImportFileButton", 275, 808, 245, "SettingsHandler.ImportSaveFile",
                       "Из файла", "Import file"));
  auto& shelf_said = MakeLabel(shelf, "Text", 20, 876, 500, 64, {}, 20, theme::kText);
  f.Set("backups_text", shelf_said.gameObject());
  f.Set("backups_panel", shelf);
}

// Before a pasted code replaces the whole game, a dialog asks: a dimmed backdrop over the whole
// screen (it takes every tap until answered) with the card in the middle.
void BuildPasteConfirm(GameObject& panel, platform::SceneFields& f) {
  GameObject& confirm = MakePanel(panel, "PasteConfirm", 0, 0, platform::kCanvasWidth,
                                  platform::kCanvasHeight, theme::kBlur);
  constexpr float kX = 40, kY = 300;
  GameObject& card = confirm.AddChild("Card");
  card.SetRect(kX, kY, 460, 330);
  card.AddComponent<platform::Image>("", theme::kPanel, false).corner_radius = 16;
  auto& ask = MakeLabel(confirm, "Title", kX + 20, kY + 20, 420, 50, "Заменить всю игру?", 30);
  ask.bold = true;
  ask.gameObject().AddComponent<LocalizedLabel>("Заменить всю игру?", "Replace the whole game?");
  auto& body = MakeLabel(confirm, "Body", kX + 20, kY + 80, 420, 140,
                         "Вставленное сохранение целиком заменит это: уровень, монеты, кладовую, "
                         "утварь и помощников.", 22);
  body.gameObject().AddComponent<LocalizedLabel>(
      "Вставленное сохранение целиком заменит это: уровень, монеты, кладовую, утварь и "
      "помощников.",
      "The pasted save replaces this one whole: the level, coins, pantry, tools and helpers.");
  LabelledButton(confirm, "CancelButton", kX + 20, kY + 240, 200, "SettingsHandler.CancelPaste",
                 "Отмена", "Cancel", theme::kPanelDark);
  LabelledButton(confirm, "ReplaceButton", kX + 240, kY + 240, 200,
                 "SettingsHandler.ConfirmPaste", "Заменить", "Replace");
  confirm.SetActive(false);
  f.Set("paste_confirm", confirm);
}

}  // namespace

void BuildSettingsArea(SceneContext& ctx) {
  auto& settings = ctx.manager->AddComponent<SettingsHandler>(ctx.state);
  auto& statistics = ctx.manager->AddComponent<StatisticsHandler>();
  auto& f = settings.fields();
  BuildSettingRows(ctx, settings);
  BuildStatistics(*ctx.settings_panel, statistics);
  BuildSaveCode(ctx, f);
  BuildBackupsShelf(*ctx.settings_panel, f);
  BuildPasteConfirm(*ctx.settings_panel, f);

  // The hint above the product's name, until the first tap.
  auto& hint = MakeLabel(*ctx.main_screen, "TapHint", 20, 180, 500, 44, {}, 26, theme::kButton);
  hint.bold = true;
  hint.gameObject().AddComponent<TapHint>();
}

}  // namespace game
