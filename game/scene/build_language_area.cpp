#include "game/scene/scene_context.h"

namespace game {

void BuildLanguageArea(SceneContext& /*ctx*/) {}

}  // namespace game
