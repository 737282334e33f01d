#include "platform/sdl/tap_sound.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/media/sound_clips.h"

namespace platform::sdl {

namespace {

constexpr int kRate = 44100;

// Whether this machine can have a sound output at all: a sound server or a sound card. Without
// both (containers, CI, virtual displays) the audio libraries only print errors, so the game stays
// silent without asking them.
bool AudioLikely() {
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
  std::error_code ec;
  if (std::filesystem::exists("/dev/snd", ec)) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
    std::filesystem::path dir(run);
    for (const char* name : {"pulse/native", "pipewire-0"})
      if (std::filesystem::exists(dir / name, ec)) return true;
  }
  return false;
}

}  // namespace

TapSound::~TapSound() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void TapSound::Open() {
  tried_ = true;
  // Only inside a running window: tests and offscreen drawing never open a device.
  if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) || !AudioLikely()) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!device_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

int TapSound::Poll(Scene& scene) {
  int plays = counter_.Poll(scene);
  if (plays <= 0) return plays;
  if (!tried_) Open();
  if (device_) {
    // The frame's clips mixed into one sound, which replaces what is left of the last one, so
    // fast taps never queue up late.
    mix_.clear();
    std::vector<int32_t> sum;
    for (const std::string& clip : counter_.clips()) {
      auto it = samples_.find(clip);
      if (it == samples_.end()) it = samples_.emplace(clip, MakeSoundSamples(clip, kRate)).first;
      if (sum.size() < it->second.size()) sum.resize(it->second.size(), 0);
      for (std::size_t i = 0; i < it->second.size(); ++i) sum[i] += it->second[i];
    }
    for (int32_t s : sum) mix_.push_back(static_cast<int16_t>(std::clamp<int32_t>(s, -32768, 32767)));
    SDL_ClearQueuedAudio(device_);
    if (!mix_.empty())
      SDL_QueueAudio(device_, mix_.data(), static_cast<Uint32>(mix_.size() * sizeof(int16_t)));
  }
  return plays;
}

}  // namespace platform::sdl
