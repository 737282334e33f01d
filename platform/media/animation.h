// Animation: the hit pulse on a scene object. Play() restarts a short scale pulse that the
// Update drives through the object's RectTransform::scale; headless runs count plays the same way.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace platform {

class Animation final : public Component {
  TK_COMPONENT(Animation)
 public:
  static constexpr float kDuration = 0.12f;
  static constexpr float kDepth = 0.08f;  // the object shrinks by up to 8 %
  // ... in steps of 2 %: the pulse shows the same few sizes every time, so a backend that scales
  // a picture once per size keeps them instead of making new ones at every hit.
  static constexpr float kStep = 0.02f;

  void Play() {
    ++play_count_;
    elapsed_ = 0;
    running_ = true;
  }
  uint64_t play_count() const { return play_count_; }
  bool running() const { return running_; }

  void Update() override {
    if (!running_) return;
    elapsed_ += frame_time();
    float t = elapsed_ / kDuration;
    float scale = 1.0f;
    if (t >= 1) running_ = false;
    else scale = 1.0f - kStep * std::round(kDepth / kStep * std::sin(t * 3.14159265f));
    if (gameObject().rect().scale != scale) {
      gameObject().rect().scale = scale;
      gameObject().MarkDirty();
    }
  }

 private:
  uint64_t play_count_ = 0;
  float elapsed_ = 0;
  bool running_ = false;
};

}  // namespace platform
