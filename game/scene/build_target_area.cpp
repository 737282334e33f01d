#include "game/scene/scene_context.h"

namespace game {

void BuildTargetArea(SceneContext& /*ctx*/) {}

}  // namespace game
