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
  CloseDevice();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool TapSound::OpenDevice() {
  if (failed_) return false;
  if (!subsystem_) {
    // Only inside a running window: tests and offscreen drawing never open a device.
    if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) || !AudioLikely() ||
        SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      failed_ = true;
      return false;
    }
    subsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!device_) {
    failed_ = true;
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void TapSound::CloseDevice() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  played_out_at_ = -1;
}

int TapSound::Poll(Scene& scene, double now, bool keep_open) {
  int plays = counter_.Poll(scene);
  if (plays <= 0) {
    // Played out and quiet for a while, with nobody at the game: let the audio thread go.
    if (!device_ || keep_open) return plays;
    if (played_out_at_ < 0) {
      if (SDL_GetQueuedAudioSize(device_) == 0) played_out_at_ = now;
    } else if (now - played_out_at_ >= kCloseAfterSeconds) {
      CloseDevice();
    }
    return plays;
  }
  if (!device_ && !OpenDevice()) return plays;
  played_out_at_ = -1;
  // The frame's clips mixed into one sound, which replaces what is left of the last one, so
  // fast taps never queue up late.
  sum_.clear();
  for (const std::string& clip : counter_.clips()) {
    auto it = samples_.find(clip);
    if (it == samples_.end()) it = samples_.emplace(clip, MakeSoundSamples(clip, kRate)).first;
    if (sum_.size() < it->second.size()) sum_.resize(it->second.size(), 0);
    for (std::size_t i = 0; i < it->second.size(); ++i) sum_[i] += it->second[i];
  }
  mix_.clear();
  for (int32_t s : sum_) mix_.push_back(static_cast<int16_t>(std::clamp<int32_t>(s, -32768, 32767)));
  SDL_ClearQueuedAudio(device_);
  if (!mix_.empty())
    SDL_QueueAudio(device_, mix_.data(), static_cast<Uint32>(mix_.size() * sizeof(int16_t)));
  return plays;
}

}  // namespace platform::sdl
