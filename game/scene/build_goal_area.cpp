// Guidance on the main screen: the next goal, a line under the header left of the video and
// bonus badges with a target's picture, drawn by NextGoalHandler on GameManager (after every
// component it reads); and under the product's hit points the tap's and the cooks' damage.
#include <string>
#include <utility>

#include "game/kitchen/dishes_panel_info_handler.h"
#include "game/scene/scene_context.h"
#include "game/scene/widgets.h"
#include "game/shell/action_marks.h"
#include "game/shell/next_goal_handler.h"
#include "game/shell/strength_line.h"
#include "platform/engine/scene_fields.h"

namespace game {

using platform::GameObject;

namespace {

// A dot at the top right corner of a bar button, clear until there is something to do.
GameObject& MakeDot(GameObject& button) {
  auto& dot = MakeImage(button, "Dot", button.rect().w - 24, 4, 20, 20, {}, {0, 0, 0, 0});
  dot.corner_radius = 10;
  return dot.gameObject();
}

void BuildActionMarks(SceneContext& ctx) {
  auto& marks = ctx.manager->AddComponent<ActionMarks>(ctx.state);
  auto& f = marks.fields();
  const std::pair<const char*, const char*> dots[] = {
      {"OrdersButton", "orders_dot"}, {"RecipesButton", "recipes_dot"},
      {"PantryButton", "pantry_dot"}, {"WeaponsButton", "tools_dot"},
      {"HelpersButton", "cooks_dot"}, {"BankruptcyButton", "bankruptcy_dot"}};
  for (const auto& [button, field] : dots)
    if (GameObject* b = ctx.main_screen->Find(std::string("BottomBar/") + button)) f.Set(field, MakeDot(*b));

  f.Set("pantry_panel", *ctx.pantry_panel);
  f.Set("recipes_panel", *ctx.recipes_panel);
  if (GameObject* order = ctx.orders_panel->Find("OrderButton")) {
    f.Set("order_button", *order);
    if (GameObject* caption = order->Find("Text")) f.Set("order_caption", *caption);
  }
  marks.dot_colour = platform::Colour::Rgb(220, 40, 40);
  marks.order_colour = theme::kButtonAlt;
  marks.order_dimmed_colour = theme::kButtonAltDimmed;

  // The marks sit where a slot's bonus would be, right of its experience.
  for (int j = 0; j < DishesPanelInfoHandler::kSlotsPerPage; ++j)
    if (GameObject* slot = ctx.recipes_panel->Find("DishSlot" + std::to_string(j + 1))) {
      auto& mark = MakeLabel(*slot, "Mark", 300, 92, 192, 30, {}, 19, theme::kGain,
                             platform::TextAlign::Right);
      mark.bold = true;
      f.Append("recipe_marks", mark.gameObject());
    }
  marks.cookable_colour = theme::kGain;
  marks.best_colour = theme::kBest;
}

}  // namespace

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

  BuildActionMarks(ctx);

  auto& strength = MakeLabel(*ctx.main_screen, "StrengthText", 20, 636, 500, 34, {}, 21, theme::kText);
  strength.gameObject().AddComponent<StrengthLine>(ctx.state.run);
}

}  // namespace game
