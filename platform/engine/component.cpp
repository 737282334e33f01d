/*
 * Gives a component its services by walking from its owner through the scene to the engine. The
 * walk needs owner_, which is null until the component is attached, so a constructor must not use
 * these accessors.
 */
#include "platform/engine/component.h"

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_fields.h"

namespace platform {

Component::Component() = default;
// Defined here because destroying fields_ needs the complete SceneFields type, which the header
// only declares.
Component::~Component() = default;

Scene& Component::scene() const { return owner_->scene(); }
Engine& Component::engine() const { return owner_->scene().engine(); }
PreferencesStore& Component::prefs() const { return engine().prefs(); }
DataDirectory& Component::files() const { return engine().files(); }
const Clock& Component::clock() const { return engine().clock(); }
Random& Component::random() const { return engine().random(); }
DebugLog& Component::log() const { return engine().log(); }
AdService& Component::ads() const { return engine().ads(); }
float Component::frame_time() const { return engine().frame_time(); }

// DescribeFields runs once; later calls return the same table.
SceneFields& Component::fields() {
  if (!fields_) {
    fields_ = std::make_unique<SceneFields>();
    DescribeFields(*fields_);
  }
  return *fields_;
}

}  // namespace platform
