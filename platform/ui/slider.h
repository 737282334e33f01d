// Slider: a bar that shows value out of maximum (the cooking level's experience).
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace platform {

class Slider final : public Component {
  TK_COMPONENT(Slider)
 public:
  float maxValue() const { return max_; }
  float value() const { return value_; }
  void SetMaxValue(float m) {
    if (m == max_) return;
    max_ = m;
    gameObject().MarkDirty();
  }
  void SetValue(float v) {
    if (v == value_) return;
    value_ = v;
    gameObject().MarkDirty();
  }
  bool HasUpdate() const override { return false; }
  // A rounded track, filled from the left by value out of maximum.
  void Paint(paint::PaintRecorder& rec, const paint::PaintFrame& frame) const override;

 private:
  float max_ = 1;
  float value_ = 0;
};

}  // namespace platform
