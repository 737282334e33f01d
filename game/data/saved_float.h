// Float keys that the game creates with a default and reads back on start. A stored value that
// is not finite (a damaged store) would stick: a product with infinite hit points is never
// destroyed, a count of NaN never passes a threshold. Such a value is replaced by the default.
#pragma once

namespace platform { class DebugLog; class PreferencesStore; }

namespace game {

// Writes `fallback` under `key` when the key is missing, then reads it. A value that is not
// finite is overwritten with `fallback`, with one log line, and `fallback` is returned.
float LoadFiniteFloat(platform::PreferencesStore& prefs, platform::DebugLog& log, const char* key,
                      float fallback);

// a + b for a stat that is saved: a sum beyond the float's range stays at the largest finite
// float (of its sign), so a purchase never saves a value that the next start would replace with
// the default. A sum that is not a number (infinities of both signs) keeps `a`, made finite.
float FiniteSum(float a, float b);

}  // namespace game
