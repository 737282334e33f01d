// RedrawGate: whether the picture may have changed since it was last drawn, so a backend draws
// only then (the window sleeps, the page asks for no animation frame). It changes when the scene
// is another or when its visual version moved (the ad card is part of the scene: its countdown
// moves the version once a second, not every frame).
#pragma once

#include <cstdint>

namespace platform {
class Scene;
}

namespace platform::paint {

class RedrawGate {
 public:
  bool Changed(const Scene& scene) const;
  // The picture of this moment has been drawn.
  void Drawn(const Scene& scene);
  // The output lost its picture (resized, exposed): the next check says changed.
  void Force() { forced_ = true; }
  bool forced() const { return forced_; }

 private:
  bool forced_ = true;
  const Scene* scene_ = nullptr;
  uint64_t version_ = 0;
};

}  // namespace platform::paint
