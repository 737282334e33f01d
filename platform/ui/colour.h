// Colour: RGBA with components from 0 to 1, as the rules give them.
#pragma once

namespace platform {

struct Colour {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Colour&, const Colour&) = default;

  static constexpr Colour White() { return {1, 1, 1, 1}; }
  static constexpr Colour Black() { return {0, 0, 0, 1}; }
  static constexpr Colour Red() { return {1, 0, 0, 1}; }
  static constexpr Colour Green() { return {0, 1, 0, 1}; }
  static constexpr Colour Clear() { return {0, 0, 0, 0}; }
  static constexpr Colour Rgb(int r8, int g8, int b8, float a = 1) {
    return {r8 / 255.0f, g8 / 255.0f, b8 / 255.0f, a};
  }
};

}  // namespace platform
