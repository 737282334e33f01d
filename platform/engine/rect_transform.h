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
  // A screen taller than the canvas's 960 (a phone of 9:19.5 on the page) makes the root that
  // much taller; every object is taller than laid out by its own "extra" and hands it on. Of its
  // parent's extra, `follow_top` moves the object's top edge down and `follow_bottom` its bottom
  // edge: 0 0 keeps to the top (the default: nothing moves), 0.5 0.5 stays centred, 1 1 keeps to
  // the bottom edge, 0 1 stretches.
  float follow_top = 0, follow_bottom = 0;
};

inline constexpr float kCanvasWidth = 540;
inline constexpr float kCanvasHeight = 960;
// The tallest the canvas grows on a tall screen: 540 x 1260 is 9:21.
inline constexpr float kTallestCanvasHeight = 1260;

}  // namespace platform
