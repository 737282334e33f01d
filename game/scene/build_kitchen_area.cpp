#include "game/scene/scene_context.h"

namespace game {

void BuildKitchenArea(SceneContext& /*ctx*/) {}

}  // namespace game
