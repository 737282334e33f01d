#include "game/scene/scene_context.h"

namespace game {

void BuildEconomyArea(SceneContext& /*ctx*/) {}

}  // namespace game
