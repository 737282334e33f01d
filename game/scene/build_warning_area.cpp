#include "game/scene/scene_context.h"
#include "game/scene/widgets.h"
#include "game/shell/backup_schedule.h"
#include "game/shell/save_warning.h"
#include "game/shell/localized_label.h"
#include "game/shell/set_aside_notice.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/scene_fields.h"
#include "platform/ui/image.h"

namespace game {

void BuildWarningArea(SceneContext& ctx) {
  // The label sits on the main screen between the product's hit points and the bottom bar; it
  // takes no taps. The component lives on an object of its own that is never hidden, so it keeps
  // watching while the label is.
  auto& label = MakeLabel(*ctx.main_screen, "SaveWarningText", 20, 690, 500, 90, {}, 19,
                          platform::Colour::Rgb(170, 30, 20));
  label.gameObject().SetActive(false);
  platform::GameObject& holder = ctx.popups->AddChild("SaveWarning");
  auto& warning = holder.AddComponent<SaveWarning>(ctx.state);
  warning.fields().Set("warning_text", label.gameObject());
  // The rolling backups' timer, on the same never hidden object.
  holder.AddComponent<BackupSchedule>(ctx.state);

  // The dialog that tells of a file set aside as damaged, as the offline earnings' is built: a
  // dimmed backdrop that takes every tap, the card in the middle, hidden until there is news.
  platform::GameObject& panel = MakePanel(*ctx.popups, "SetAsidePanel", 0, 0,
                                          platform::kCanvasWidth, platform::kCanvasHeight,
                                          theme::kBlur);
  constexpr float kX = 40, kY = 270;
  platform::GameObject& card = panel.AddChild("Card");
  card.SetRect(kX, kY, 460, 390);
  card.AddComponent<platform::Image>("", theme::kPanel, false).corner_radius = 16;
  auto& heading = MakeLabel(panel, "Heading", kX + 20, kY + 20, 420, 50, {}, 28);
  heading.bold = true;
  auto& body = MakeLabel(panel, "Body", kX + 20, kY + 75, 420, 210, {}, 21);
  auto& restore = MakeButton(panel, "RestoreButton", kX + 20, kY + 305, 200, 60, "Вернуть копию",
                             std::string("SetAsideNotice.Restore"), std::nullopt, theme::kButtonAlt);
  restore.gameObject().Find("Text")->AddComponent<LocalizedLabel>("Вернуть копию", "Restore it");
  auto& keep = MakeButton(panel, "KeepButton", kX + 240, kY + 305, 200, 60, "Играть дальше",
                          std::string("SetAsideNotice.KeepPlaying"));
  keep.gameObject().Find("Text")->AddComponent<LocalizedLabel>("Играть дальше", "Keep playing");
  panel.SetActive(false);
  auto& notice = holder.AddComponent<SetAsideNotice>(ctx.state);
  auto& f = notice.fields();
  f.Set("panel", panel);
  f.Set("heading_text", heading.gameObject());
  f.Set("body_text", body.gameObject());
  f.Set("restore_button", restore.gameObject());
}

}  // namespace game
