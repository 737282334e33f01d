#include "platform/media/play_counter.h"

#include <algorithm>

#include "platform/engine/component.h"
#include "platform/engine/scene.h"
#include "platform/media/audio_source.h"

namespace platform {

int PlayCounter::Poll(Scene& scene) {
  const auto& comps = scene.ComponentsInOrder();
  if (&scene != scene_ || comps.size() != components_seen_ || comps.data() != components_data_) {
    // The scene or its component list changed: take stock again. Sources already known keep
    // their count; new ones start at theirs, so no old plays sound.
    std::unordered_map<const AudioSource*, uint64_t> fresh;
    for (Component* c : comps)
      if (auto* a = dynamic_cast<AudioSource*>(c)) {
        auto it = &scene == scene_ ? counts_.find(a) : counts_.end();
        fresh[a] = it != counts_.end() ? it->second : a->play_count();
      }
    counts_ = std::move(fresh);
    scene_ = &scene;
    components_seen_ = comps.size();
    components_data_ = comps.data();
  }
  int plays = 0;
  clips_.clear();
  for (auto& [source, seen] : counts_) {
    uint64_t now = source->play_count();
    if (now == seen) continue;
    // A muted source's plays are passed over (the player turned the sound off).
    if (!source->muted && now > seen) {
      plays += static_cast<int>(now - seen);
      clips_.push_back(source->clip());
    }
    seen = now;
  }
  std::sort(clips_.begin(), clips_.end());
  clips_.erase(std::unique(clips_.begin(), clips_.end()), clips_.end());
  return plays;
}

}  // namespace platform
