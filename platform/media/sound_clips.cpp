#include "platform/media/sound_clips.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/media/click_samples.h"

namespace platform {

namespace {

// One part of a clip: a tone (or noise, at frequency 0) starting at `at` seconds, rising in
// 2 ms and decaying exponentially with time constant `decay`, cut at `length`.
struct Part {
  double at, length, frequency, amplitude, decay;
};

struct Clip {
  std::string_view name;
  std::vector<Part> parts;  // empty: the tap's click
};

// Every clip in one table. Short and quiet, so that they sit under the game's pace: a break is a
// crunch with a low thud, a crit a bright ping, a purchase two coin notes, a filled order a
// rising three-note chime, a new level a four-note fanfare.
const std::vector<Clip>& Clips() {
  static const std::vector<Clip> clips = {
      {"tap", {}},
      {"break", {{0, 0.09, 0, 0.5, 0.025}, {0, 0.14, 150, 0.6, 0.05}}},
      {"crit", {{0, 0.16, 1760, 0.35, 0.05}, {0, 0.16, 2637, 0.25, 0.035}}},
      {"purchase", {{0, 0.07, 988, 0.4, 0.04}, {0.06, 0.2, 1319, 0.4, 0.07}}},
      {"order", {{0, 0.12, 659, 0.35, 0.06}, {0.08, 0.12, 880, 0.35, 0.06},
                 {0.16, 0.3, 1319, 0.35, 0.1}}},
      {"levelup", {{0, 0.12, 523, 0.35, 0.07}, {0.1, 0.12, 659, 0.35, 0.07},
                   {0.2, 0.12, 784, 0.35, 0.07}, {0.3, 0.45, 1047, 0.4, 0.16}}},
  };
  return clips;
}

}  // namespace

const std::vector<std::string_view>& SoundClipNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const Clip& c : Clips()) out.push_back(c.name);
    return out;
  }();
  return names;
}

int SoundClipIndex(std::string_view clip) {
  const auto& names = SoundClipNames();
  auto it = std::find(names.begin(), names.end(), clip);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

std::vector<int16_t> MakeSoundSamples(std::string_view name, int rate) {
  const int index = SoundClipIndex(name);
  if (index < 0 || Clips()[static_cast<std::size_t>(index)].parts.empty() || rate <= 0)
    return MakeClickSamples(rate);
  const Clip& clip = Clips()[static_cast<std::size_t>(index)];
  double end = 0;
  for (const Part& p : clip.parts) end = std::max(end, p.at + p.length);
  std::vector<double> mix(static_cast<std::size_t>(std::ceil(end * rate)), 0.0);
  uint32_t noise = 0x2545F491u;  // a fixed sequence: every build makes the same sound
  for (const Part& p : clip.parts) {
    const auto first = static_cast<std::size_t>(p.at * rate);
    const auto n = static_cast<std::size_t>(p.length * rate);
    for (std::size_t i = 0; i < n && first + i < mix.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      const double env = std::min(1.0, t / 0.002) * std::exp(-t / p.decay);
      double s;
      if (p.frequency > 0) {
        s = std::sin(2 * std::numbers::pi * p.frequency * t);
      } else {
        noise = noise * 1664525u + 1013904223u;
        s = static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
      }
      mix[first + i] += p.amplitude * env * s;
    }
  }
  std::vector<int16_t> out(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i], -1.0, 1.0) * 0.5 * 32767));
  return out;
}

}  // namespace platform
