#pragma once

namespace platform {

// A pointer event as components receive it: the position on the canvas and the movement since
// the previous pointer event (the per-event delta, not the distance from the press).
struct PointerEvent {
  float x = 0, y = 0;
  float dx = 0, dy = 0;
};

}  // namespace platform
