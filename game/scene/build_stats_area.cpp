#include "game/scene/scene_context.h"

namespace game {

void BuildStatsArea(SceneContext& /*ctx*/) {}

}  // namespace game
