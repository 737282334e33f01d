// PlayCounter: finds the sounds to play this frame. Every AudioSource in the scene counts its
// plays; the counter remembers the counts it saw and answers how many plays are new and of which
// clips, so a backend (the window, the browser page) plays those clips and a source's old plays
// never sound.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class AudioSource;
class Scene;

class PlayCounter {
 public:
  // How many plays of unmuted sources happened since the last call (a new scene or new sources
  // start from their current counts).
  int Poll(Scene& scene);
  // The clips of those plays, each once, by name.
  const std::vector<std::string>& clips() const { return clips_; }

 private:
  const Scene* scene_ = nullptr;
  std::size_t components_seen_ = 0;
  const void* components_data_ = nullptr;
  std::unordered_map<const AudioSource*, uint64_t> counts_;
  std::vector<std::string> clips_;
};

}  // namespace platform
