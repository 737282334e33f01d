#include "platform/paint/redraw_gate.h"

#include "platform/engine/scene.h"

namespace platform::paint {

bool RedrawGate::Changed(const Scene& scene) const {
  return forced_ || &scene != scene_ || scene.visual_version() != version_;
}

void RedrawGate::Drawn(const Scene& scene) {
  forced_ = false;
  scene_ = &scene;
  version_ = scene.visual_version();
}

}  // namespace platform::paint
