// TapSound: the game's sounds (platform/media/sound_clips.h) played for the new plays of the
// AudioSources in the scene, through SDL's own audio queue. Nothing of the sound is loaded until
// the first play: the audio subsystem (and the sound server's libraries behind it) opens then,
// and only when the machine can have sound at all; without it the game stays silent.
//
// An open device keeps SDL's audio thread waking at its buffer's rate even while it plays
// silence (about 86 times a second here, a seventh of the idle window's CPU with the cooks
// hitting), so the device is closed once its queue has played out and nothing sounded for a
// moment, and opened again for the next sound. While the player is at the game it stays open,
// so a tap's click never waits for a device to open. Internal to platform/sdl.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/media/play_counter.h"

namespace platform::sdl {

class TapSound {
 public:
  // How long the device stays open after its queue has played out (what the device itself still
  // buffers plays out meanwhile).
  static constexpr double kCloseAfterSeconds = 0.15;

  TapSound() = default;
  ~TapSound();
  TapSound(const TapSound&) = delete;
  TapSound& operator=(const TapSound&) = delete;

  // Whether a sound device is open now (from a play until it has been quiet for a while).
  bool audible() const { return device_ != 0; }
  // Plays each clip of the plays found since the last poll once, mixed (several plays of a clip
  // in one frame sound as one; a muted source's plays are passed over). `now` is a steady clock
  // in seconds; with `keep_open` (the player is at the game) a quiet device stays open. Returns
  // how many unmuted plays were found (whether or not they could be heard).
  int Poll(Scene& scene, double now = 0, bool keep_open = true);

 private:
  bool OpenDevice();
  void CloseDevice();

  PlayCounter counter_;
  bool subsystem_ = false;  // SDL's audio subsystem is ours to quit
  bool failed_ = false;     // no sound here: never asked again
  uint32_t device_ = 0;
  double played_out_at_ = -1;  // when the queue was first seen empty after the last sound
  std::map<std::string, std::vector<int16_t>> samples_;  // made at a clip's first play
  std::vector<int32_t> sum_;
  std::vector<int16_t> mix_;
};

}  // namespace platform::sdl
