#include "platform/sdl/tap_sound.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "platform/media/click_samples.h"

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
  samples_ = MakeClickSamples(kRate);
  SDL_PauseAudioDevice(device_, 0);
}

int TapSound::Poll(Scene& scene) {
  int plays = counter_.Poll(scene);
  if (plays <= 0) return plays;
  if (!tried_) Open();
  if (device_) {
    // A new click replaces what is left of the last one, so fast taps never queue up late.
    SDL_ClearQueuedAudio(device_);
    SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(samples_.size() * sizeof(int16_t)));
  }
  return plays;
}

}  // namespace platform::sdl
