/*
 * Puts the five combat stat handlers on the manager object, where they Awake and Start in the
 * order added here.
 */
#include "game/scene/scene_context.h"
#include "game/target/combat_stats.h"

namespace game {

void BuildStatsArea(SceneContext& ctx) {
  ctx.manager->AddComponent<ClickStrengthHandler>();
  ctx.manager->AddComponent<CritChanceHandler>();
  ctx.manager->AddComponent<CritDamageHandler>();
  ctx.manager->AddComponent<ProdX2ChanceHandler>();
  ctx.manager->AddComponent<HelpersStrengthHandler>();
}

}  // namespace game
