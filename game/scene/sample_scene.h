// The game's one scene, "SampleScene": every object, widget and component, wired and bound.
#pragma once

#include "game/scene/scene_context.h"
#include "platform/engine/engine.h"

namespace game {

inline constexpr const char* kSampleScene = "SampleScene";

void BuildSampleScene(platform::Scene& scene, KitchenState& state, const SceneOptions& options);
// Registers the builder under kSampleScene. `state` is the run's, owned by the caller; it must
// outlive the engine, and every load of the scene builds on it.
void RegisterSampleScene(platform::Engine& engine, KitchenState& state, SceneOptions options);

}  // namespace game
