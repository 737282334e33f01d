#include "platform/sdl/tap_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/engine/component.h"
#include "platform/engine/scene.h"
#include "platform/media/audio_source.h"
#include "platform/sdl/sdl_backend.h"

namespace platform::sdl {

namespace {

constexpr int kRate = 44100;

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

// A mono 16-bit WAV file in memory, so SDL_mixer converts it to whatever the device plays.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int rate) {
  std::vector<uint8_t> out;
  auto data_bytes = static_cast<uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  Put32(out, 36 + data_bytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<uint32_t>(rate));
  Put32(out, static_cast<uint32_t>(rate * 2));
  Put16(out, 2);
  Put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, data_bytes);
  for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
  return out;
}

}  // namespace

std::vector<int16_t> MakeClickSamples(int rate) {
  // 40 ms: a 1.4 kHz tone with a 1 ms attack and a fast exponential decay, plus an octave below
  // for body. Quiet enough to hear at every tap.
  const int n = rate * 40 / 1000;
  std::vector<int16_t> out(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double attack = std::min(1.0, t / 0.001);
    double env = attack * std::exp(-t / 0.008);
    double s = 0.7 * std::sin(2 * std::numbers::pi * 1400 * t) + 0.3 * std::sin(2 * std::numbers::pi * 700 * t);
    out[static_cast<std::size_t>(i)] = static_cast<int16_t>(std::lround(0.45 * 32767 * env * s));
  }
  return out;
}

TapSound::TapSound() {
  if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO)) return;
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 512) != 0) return;
  opened_ = true;
  wav_ = MakeWav(MakeClickSamples(kRate), kRate);
  chunk_ = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav_.data(), static_cast<int>(wav_.size())), 1);
  if (chunk_) Mix_AllocateChannels(8);
}

TapSound::~TapSound() {
  if (chunk_) {
    Mix_HaltChannel(-1);
    Mix_FreeChunk(chunk_);
  }
  if (opened_) Mix_CloseAudio();
}

int TapSound::Poll(Scene& scene) {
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
  for (auto& [source, seen] : counts_) {
    uint64_t now = source->play_count();
    if (now == seen) continue;
    // A muted source's plays are passed over (the player turned the sound off).
    if (!source->muted) plays += static_cast<int>(now > seen ? now - seen : 0);
    seen = now;
  }
  // Several plays in one frame sound as one click.
  if (plays > 0 && chunk_) Mix_PlayChannel(-1, chunk_, 0);
  return plays;
}

}  // namespace platform::sdl
