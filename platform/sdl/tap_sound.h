// TapSound: the game's sounds (platform/media/sound_clips.h) played for the new plays of the
// AudioSources in the scene, through SDL's own audio queue. Nothing of the sound is loaded until the first play: the audio subsystem (and the
// sound server's libraries behind it) opens then, and only when the machine can have sound at
// all; without it the game stays silent. Internal to platform/sdl.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/media/play_counter.h"

namespace platform::sdl {

class TapSound {
 public:
  TapSound() = default;
  ~TapSound();
  TapSound(const TapSound&) = delete;
  TapSound& operator=(const TapSound&) = delete;

  // Whether the click can be heard (after the first play opened the device).
  bool audible() const { return device_ != 0; }
  // Plays each clip of the plays found since the last poll once, mixed (several plays of a clip
  // in one frame sound as one; a muted source's plays are passed over). Returns how many unmuted
  // plays were found (whether or not they could be heard).
  int Poll(Scene& scene);

 private:
  void Open();

  PlayCounter counter_;
  bool tried_ = false;
  uint32_t device_ = 0;
  std::map<std::string, std::vector<int16_t>> samples_;  // made at a clip's first play
  std::vector<int16_t> mix_;
};

}  // namespace platform::sdl
