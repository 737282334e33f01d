/*
 * Keeps saved floats finite at both ends: non-finite values are replaced on load, and sums are
 * clamped before they are stored.
 */
#include "game/data/saved_float.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"

namespace game {

float LoadFiniteFloat(platform::PreferencesStore& prefs, platform::DebugLog& log, const char* key,
                      float fallback) {
  // Creating the key first means the default is stored too, not just returned.
  if (!prefs.HasKey(key)) prefs.SetFloat(key, fallback);
  float v = prefs.GetFloat(key);
  if (std::isfinite(v)) return v;
  log.Warn(std::string(key) + ": stored value is not finite; " + platform::FormatGeneral(fallback) +
           " stands in");
  prefs.SetFloat(key, fallback);
  return fallback;
}

float FiniteSum(float a, float b) {
  constexpr float kMax = std::numeric_limits<float>::max();
  const float sum = a + b;
  // NaN must be handled before the clamp, which would pass it through; with a = 5 and b = NaN the
  // result is 5.
  if (std::isnan(sum)) return std::isnan(a) ? 0.0f : std::clamp(a, -kMax, kMax);
  return std::clamp(sum, -kMax, kMax);
}

}  // namespace game
