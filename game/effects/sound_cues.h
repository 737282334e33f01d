// SoundCues: the short sounds of the game's events: a product breaks, a crit, a purchase, a
// filled order, a new cooking level. Each cue is an AudioSource on its own object under
// Popups/Sounds (the tap's click stays on the product); the components of those events find the
// cues at start and play them. The backends sound what is played, headless nothing is heard, and
// the settings' sound switch mutes every source of the scene.
#pragma once

#include <array>
#include <cstddef>

#include "platform/engine/component.h"

namespace platform { class AudioSource; }

namespace game {

enum class Cue { kBreak, kCrit, kPurchase, kOrder, kLevelUp };

// Every cue with its object's name under Popups/Sounds and its clip (platform/media/sound_clips.h).
struct CueClip {
  Cue cue;
  const char* object;
  const char* clip;
};
inline constexpr std::array<CueClip, 5> kCueClips = {{
    {Cue::kBreak, "Break", "break"},
    {Cue::kCrit, "Crit", "crit"},
    {Cue::kPurchase, "Purchase", "purchase"},
    {Cue::kOrder, "Order", "order"},
    {Cue::kLevelUp, "LevelUp", "levelup"},
}};

class SoundCues final : public platform::Component {
  TK_COMPONENT(SoundCues)
 public:
  void Awake() override;
  bool HasUpdate() const override { return false; }
  void Play(Cue cue);

 private:
  std::array<platform::AudioSource*, kCueClips.size()> sources_{};
};

}  // namespace game
