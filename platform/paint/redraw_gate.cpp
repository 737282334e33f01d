#include "platform/paint/redraw_gate.h"

#include "platform/engine/scene.h"

namespace platform::paint {

bool RedrawGate::Changed(const Scene& scene) const {
  return forced_ || &scene != scene_ || scene.visual_version() != version_;
}

bool RedrawGate::Due(const Scene& scene, double now, bool active) const {
  if (!Changed(scene)) return false;
  if (forced_ || active || &scene != scene_) return true;
  // A frame early by a little (a frame's timing wavers) still keeps the beat.
  constexpr double kSlack = 0.004;
  return now - drawn_at_ >= kIdleBeatSeconds - kSlack;
}

void RedrawGate::Drawn(const Scene& scene) {
  forced_ = false;
  scene_ = &scene;
  version_ = scene.visual_version();
}

}  // namespace platform::paint
