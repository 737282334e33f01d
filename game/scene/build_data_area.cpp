#include "game/scene/scene_context.h"

namespace game {

void BuildDataArea(SceneContext& /*ctx*/) {}

}  // namespace game
