/*
 * Awake looks up each cue's source by its object's name and keeps it at the cue's index in
 * kCueClips, where Play finds it; a cue without a source stays silent.
 */
#include "game/effects/sound_cues.h"

#include "platform/engine/game_object.h"
#include "platform/media/audio_source.h"

namespace game {

void SoundCues::Awake() {
  for (std::size_t i = 0; i < kCueClips.size(); ++i) {
    platform::GameObject* o = gameObject().Find(kCueClips[i].object);
    sources_[i] = o ? o->GetComponent<platform::AudioSource>() : nullptr;
  }
}

void SoundCues::Play(Cue cue) {
  for (std::size_t i = 0; i < kCueClips.size(); ++i)
    if (kCueClips[i].cue == cue && sources_[i]) sources_[i]->Play();
}

}  // namespace game
