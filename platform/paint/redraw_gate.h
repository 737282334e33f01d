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
  // What the game changes by itself is drawn at most this often (see Due).
  static constexpr double kIdleBeatSeconds = 1.0 / 20;

  bool Changed(const Scene& scene) const;
  // Whether to draw at `now` (seconds on a steady clock). A changed picture is drawn at once when
  // forced, when the scene is another, or while the player is `active` (a tap's feedback at every
  // frame); otherwise what changed by itself (the cooks' hits, what they set moving, a
  // countdown) waits for the beat: kIdleBeatSeconds after the last drawing, so what changed
  // within a beat is drawn together.
  bool Due(const Scene& scene, double now, bool active) const;
  // The picture of this moment has been drawn.
  void Drawn(const Scene& scene);
  void Drawn(const Scene& scene, double now) {
    Drawn(scene);
    drawn_at_ = now;
  }
  // The output lost its picture (resized, exposed): the next check says changed.
  void Force() { forced_ = true; }
  bool forced() const { return forced_; }

 private:
  bool forced_ = true;
  const Scene* scene_ = nullptr;
  uint64_t version_ = 0;
  double drawn_at_ = -1e300;
};

}  // namespace platform::paint
