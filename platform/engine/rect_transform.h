// RectTransform: where an object sits on the 540 x 960 portrait canvas. x and y are the offset of
// the object's top-left corner from its parent's top-left corner (y grows downwards), w and h its
// size. World rectangles are derived by GameObject::WorldRect().
#pragma once

namespace platform {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  float cx() const { return x + w / 2; }
  float cy() const { return y + h / 2; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct RectTransform {
  float x = 0, y = 0, w = 0, h = 0;
  // Scale of the drawn content around its centre (the hit pulse); does not change hit testing.
  float scale = 1;
};

inline constexpr float kCanvasWidth = 540;
inline constexpr float kCanvasHeight = 960;

}  // namespace platform
