// The cues' sounds: Popups/Sounds with SoundCues and one AudioSource per cue (the tap's click is
// the product's own). Built with or without the effects: a sound changes nothing of the game.
#include "game/effects/sound_cues.h"
#include "game/scene/scene_context.h"
#include "platform/engine/game_object.h"
#include "platform/media/audio_source.h"

namespace game {

void BuildSoundArea(SceneContext& ctx) {
  platform::GameObject& sounds = ctx.popups->AddChild("Sounds");
  for (const CueClip& c : kCueClips)
    sounds.AddChild(c.object).AddComponent<platform::AudioSource>(c.clip);
  sounds.AddComponent<SoundCues>();
}

}  // namespace game
