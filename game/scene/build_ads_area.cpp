#include "game/scene/scene_context.h"

namespace game {

void BuildAdsArea(SceneContext& /*ctx*/) {}

}  // namespace game
