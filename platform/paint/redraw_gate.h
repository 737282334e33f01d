// RedrawGate: whether the picture may have changed since it was last drawn, so a backend draws
// only then (the window sleeps, the page asks for no animation frame). It changes when the scene
// is another, when its visual version moved, or when what the ad card shows changed (its
// countdown moves once a second, not every frame).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ads/ad_overlay.h"

namespace platform {
class Scene;
}

namespace platform::paint {

class RedrawGate {
 public:
  bool Changed(const Scene& scene, const AdOverlay* card) const;
  // The picture of this moment has been drawn.
  void Drawn(const Scene& scene, const AdOverlay* card);
  // The output lost its picture (resized, exposed): the next check says changed.
  void Force() { forced_ = true; }
  bool forced() const { return forced_; }

 private:
  static std::string Signature(const AdOverlay* card);
  bool forced_ = true;
  const Scene* scene_ = nullptr;
  uint64_t version_ = 0;
  std::string card_;  // what the drawn ad card showed; empty: none
};

}  // namespace platform::paint
