#include "game/scene/scene_context.h"

namespace game {

void BuildShellArea(SceneContext& /*ctx*/) {}

}  // namespace game
