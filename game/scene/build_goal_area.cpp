// Guidance on the main screen: the next goal, a line under the header left of the video and
// bonus badges with a target's picture, drawn by NextGoalHandler on GameManager (after every
// component it reads); and under the product's hit points the tap's and the cooks' damage.
#include "game/scene/scene_context.h"
#include "game/scene/widgets.h"
#include "game/shell/next_goal_handler.h"
#include "game/shell/strength_line.h"
#include "platform/engine/scene_fields.h"

namespace game {

using platform::GameObject;

void BuildGoalArea(SceneContext& ctx) {
  auto& goal = ctx.manager->AddComponent<NextGoalHandler>(ctx.state);
  GameObject& line = ctx.main_screen->AddChild("GoalLine");
  line.SetRect(14, 94, 384, 76);
  line.AddComponent<platform::Image>("", theme::kRow, false).corner_radius = 12;
  MakeImage(line, "Icon", 8, 22, 32, 32, "emoji:1F3AF");
  auto& text = MakeLabel(line, "Text", 46, 4, 332, 68, {}, 21, theme::kText,
                         platform::TextAlign::Left);
  auto& f = goal.fields();
  f.Set("goal_line", line);
  f.Set("goal_text", text.gameObject());
  if (GameObject* tools = ctx.main_screen->Find("BottomBar/WeaponsButton")) f.Set("tools_button", *tools);
  if (GameObject* product = ctx.main_screen->Find("Product")) f.Set("product_target", *product);
  if (GameObject* cooks = ctx.main_screen->Find("BottomBar/HelpersButton")) f.Set("cooks_button", *cooks);

  auto& strength = MakeLabel(*ctx.main_screen, "StrengthText", 20, 636, 500, 34, {}, 21, theme::kText);
  strength.gameObject().AddComponent<StrengthLine>(ctx.state.run);
}

}  // namespace game
