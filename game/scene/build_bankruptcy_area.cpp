#include "game/scene/scene_context.h"

namespace game {

void BuildBankruptcyArea(SceneContext& /*ctx*/) {}

}  // namespace game
