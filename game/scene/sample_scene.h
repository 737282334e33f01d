// The game's one scene, "SampleScene": every object, widget and component, wired and bound.
#pragma once

#include "game/scene/scene_context.h"
#include "platform/engine/engine.h"

namespace game {

inline constexpr const char* kSampleScene = "SampleScene";

void BuildSampleScene(platform::Scene& scene, const SceneOptions& options);
// Registers the builder under kSampleScene.
void RegisterSampleScene(platform::Engine& engine, SceneOptions options);

}  // namespace game
