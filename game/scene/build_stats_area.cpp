/*
 * Puts the combat stat handlers on the manager, where their order here is their start order; all
 * but HelpersStrengthHandler are constructed with the run's state.
 */
#include "game/product_target/combat_stats.h"
#include "game/scene/scene_context.h"

namespace game {

void BuildStatsArea(SceneContext& ctx) {
  ctx.manager->AddComponent<ClickStrengthHandler>(ctx.state.run);
  ctx.manager->AddComponent<CritChanceHandler>(ctx.state.run);
  ctx.manager->AddComponent<CritDamageHandler>(ctx.state.run);
  ctx.manager->AddComponent<ProdX2ChanceHandler>(ctx.state.run);
  ctx.manager->AddComponent<HelpersStrengthHandler>();
}

}  // namespace game
