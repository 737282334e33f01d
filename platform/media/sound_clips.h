// The game's sounds, made in code, the same on every backend: the tap's click and a few short
// cues, each a sum of tones (or a noise burst) under a quick envelope. A clip is named by the
// AudioSource that plays it; an unknown name sounds as the click.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// The names of the clips, in a fixed order (an index stands for a clip across a boundary that
// passes numbers, as the browser page's).
const std::vector<std::string_view>& SoundClipNames();
// The index of `clip` in SoundClipNames(), or -1.
int SoundClipIndex(std::string_view clip);
// 16-bit mono PCM of `clip` at `rate` samples a second.
std::vector<int16_t> MakeSoundSamples(std::string_view clip, int rate);

}  // namespace platform
