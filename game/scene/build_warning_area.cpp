#include "game/scene/scene_context.h"
#include "game/scene/widgets.h"
#include "game/shell/backup_schedule.h"
#include "game/shell/save_warning.h"
#include "platform/engine/scene_fields.h"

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
}

}  // namespace game
