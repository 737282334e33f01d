#include "game/scene/scene_context.h"

namespace game {

void BuildBonusArea(SceneContext& /*ctx*/) {}

}  // namespace game
