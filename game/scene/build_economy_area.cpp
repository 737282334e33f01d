#include "game/data/pictures.h"
#include "game/economy/money_handler.h"
#include "game/scene/scene_context.h"
#include "game/scene/widgets.h"
#include "platform/engine/scene_fields.h"

namespace game {

void BuildEconomyArea(SceneContext& ctx) {
  auto& money = ctx.manager->AddComponent<MoneyHandler>();
  // Top bar, left: the coin and the balance.
  MakeImage(*ctx.main_screen, "MoneyIcon", 12, 30, 44, 44, kCoinPicture);
  auto& label = MakeLabel(*ctx.main_screen, "MoneyText", 62, 30, 150, 44, "0", 28, theme::kText,
                          platform::TextAlign::Left);
  label.bold = true;
  money.fields().Set("money_text", label.gameObject());
}

}  // namespace game
