#include "game/data/saved_float.h"

#include <cmath>
#include <string>

#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"

namespace game {

float LoadFiniteFloat(platform::PreferencesStore& prefs, platform::DebugLog& log, const char* key,
                      float fallback) {
  if (!prefs.HasKey(key)) prefs.SetFloat(key, fallback);
  float v = prefs.GetFloat(key);
  if (std::isfinite(v)) return v;
  log.Warn(std::string(key) + ": stored value is not finite; " + platform::FormatGeneral(fallback) +
           " stands in");
  prefs.SetFloat(key, fallback);
  return fallback;
}

}  // namespace game
