/*
 * Shows the strength of a tap and of the helpers in one label, read afresh on a timer so that
 * changes appear without any caller reporting them. Refresh does nothing without a Text on the
 * same object.
 */
#include "game/shell/strength_line.h"

#include "game/data/keys.h"
#include "game/product_target/test_click_on_object_script.h"
#include "game/shell/number_notation.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/text.h"

namespace game {

void StrengthLine::Update() {
  timer_ += frame_time();
  if (timer_ < kRefreshSeconds) return;
  timer_ = 0;
  Refresh();
}

double StrengthLine::CooksPerSecond(float helpers_strength) {
  const double per_second =
      static_cast<double>(helpers_strength) / TestClickOnObjectScript::kHelpersHitInterval;
  // Small rates keep one decimal, so 13.33 shows as 13.3; from a million up the rounding is
  // skipped.
  return per_second < 1e6 ? platform::RoundHalfEven(per_second, 1) : per_second;
}

void StrengthLine::Refresh() {
  auto* label = GetComponent<platform::Text>();
  if (!label) return;
  const NumberStyle style = ReadNumberStyle(prefs());
  NumberText(style)
      .Words(style.russian ? "Клик: " : "Tap: ")
      .General(TestClickOnObjectScript::TapStrength(run_.click_strength))
      .Words(style.russian ? " · Помощники: " : " · Helpers: ")
      .General(CooksPerSecond(prefs().GetFloat(kHelpersStrength)))
      .Words(style.russian ? "/с" : "/s")
      .ApplyTo(label);
}

}  // namespace game
