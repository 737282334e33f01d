// AudioSource: a sound on a scene object. Play() counts the plays; the window backend plays the
// clip for every new count unless the source is muted, headless runs only count.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/component.h"

namespace platform {

class AudioSource final : public Component {
  TK_COMPONENT(AudioSource)
 public:
  explicit AudioSource(std::string clip = "tap") : clip_(std::move(clip)) {}
  void Play() { ++play_count_; }
  uint64_t play_count() const { return play_count_; }
  const std::string& clip() const { return clip_; }
  // The player turned the sound off: plays are still counted, the window stays silent.
  bool muted = false;
  bool HasUpdate() const override { return false; }

 private:
  std::string clip_;
  uint64_t play_count_ = 0;
};

}  // namespace platform
