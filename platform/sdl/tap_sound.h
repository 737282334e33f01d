// TapSound: the click played for every new play of an AudioSource in the scene. The clip is made
// in memory at start-up; without an audio device the game stays silent. Internal to platform/sdl.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace platform {
class AudioSource;
class Scene;
}  // namespace platform

namespace platform::sdl {

class TapSound {
 public:
  // Opens the audio device (SDL_INIT_AUDIO must be up); silent when that fails.
  TapSound();
  ~TapSound();
  TapSound(const TapSound&) = delete;
  TapSound& operator=(const TapSound&) = delete;

  bool audible() const { return chunk_ != nullptr; }
  // Plays the click once for each source whose play count grew since the last poll, unless the
  // source is muted. Returns how many unmuted plays were found (whether or not the device could
  // make them heard).
  int Poll(Scene& scene);

 private:
  Mix_Chunk* chunk_ = nullptr;
  bool opened_ = false;
  std::vector<uint8_t> wav_;
  const Scene* scene_ = nullptr;
  std::size_t components_seen_ = 0;
  const void* components_data_ = nullptr;
  std::unordered_map<const AudioSource*, uint64_t> counts_;
};

}  // namespace platform::sdl
