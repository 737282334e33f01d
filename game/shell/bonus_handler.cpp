/*
 * Runs two clocks side by side: the countdown of a running bonus and the cycle of waiting, showing
 * and hiding its button. The state of the bonus lives in the preferences, where kRewardedEnded = 1
 * means that it runs, and Update reads that key each frame. BonusClicked therefore only sets keys
 * and timers; the multiplier and the countdown follow in the next Update. Start must come first,
 * since it restores or fills the timers that Update counts down.
 */
#include "game/shell/bonus_handler.h"

#include <cmath>
#include <string>

#include "game/data/keys.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"
#include "platform/random/random.h"
#include "platform/text/number_format.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace game {

namespace {
const std::string kUpgrade0 = RestartUpgradeKey(0);
}

void BonusHandler::DescribeFields(platform::SceneFields& f) {
  f.Ref("bonus_image", bonus_image);
  f.Ref("left_upper", left_upper);
  f.Ref("right_down", right_down);
  f.Ref("activated_bonus_x2_image", activated_bonus_x2_image);
  f.Ref("activated_bonus_x2_timer_text", activated_bonus_x2_timer_text);
}

// The lambda holds `this`, so the operation may be called only while this component exists.
void BonusHandler::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("BonusClicked", [this] { BonusClicked(); });
}

float BonusHandler::UpgradeSeconds() const {
  // A value that is not a number would make a bonus that never ends.
  const float u0 = prefs().GetFloat(kUpgrade0);
  return std::isfinite(u0) ? u0 : 0.0f;
}

float BonusHandler::FullLength() const { return 60 + UpgradeSeconds(); }

int32_t BonusHandler::WholeMinutes(float seconds_left) {
  return platform::SaturateToInt32(std::floor(seconds_left / 60));
}

// The seconds are what the whole minutes leave over: 65.4 gives 1 minute and floor(5.4) = 5,
// padded to "1:05".
std::string BonusHandler::CountdownText(float seconds_left) {
  const int32_t minutes = WholeMinutes(seconds_left);
  const int32_t seconds =
      platform::SaturateToInt32(std::floor(seconds_left - 60.0f * static_cast<float>(minutes)));
  return std::to_string(minutes) + (seconds < 10 ? ":0" : ":") + std::to_string(seconds);
}

// Needs the button and both corners; if one is missing the button stays where it is. The x range
// starts at left_upper and the y range at right_down, so both run from low to high with y growing
// upward.
void BonusHandler::PlaceButton() {
  if (!bonus_image || !left_upper || !right_down) return;
  const float x = random().Range(left_upper->WorldX(), right_down->WorldX());
  const float y = random().Range(right_down->WorldY(), left_upper->WorldY());
  bonus_image->SetWorldPosition(x, y);
}

void BonusHandler::ShowButton(bool on) {
  if (bonus_image) bonus_image->SetActive(on);
}

void BonusHandler::ShowBadge(bool on) {
  if (activated_bonus_x2_image) activated_bonus_x2_image->SetActive(on);
}

void BonusHandler::Start() {
  auto& p = prefs();
  // Defaults are written only for absent keys, so a saved bonus is kept.
  if (!p.HasKey(kIsX2BonusActive)) p.SetInt(kIsX2BonusActive, 0);
  if (!p.HasKey(kAdProdsMultiplier)) p.SetInt(kAdProdsMultiplier, 1);
  if (!p.HasKey(kX2BonusTimer)) p.SetFloat(kX2BonusTimer, 60.0f);
  if (!p.HasKey(kRewardedEnded)) p.SetInt(kRewardedEnded, 0);

  ShowBadge(p.GetInt(kIsX2BonusActive) != 0);
  // A running bonus goes on with the time it had left; the seconds of upgrade 0 were added when
  // it started, so adding them again here would stretch it on every restart.
  if (p.GetInt(kRewardedEnded) == 1) {
    activated_bonus_x2_timer = p.GetFloat(kX2BonusTimer);
    if (!std::isfinite(activated_bonus_x2_timer)) {
      log().Warn("BonusHandler: X2BonusTimer is not a number; the bonus ends");
      activated_bonus_x2_timer = 0;
    }
  } else {
    // The next bonus counts down from this value. An upgrade bought later counts only after the
    // next Start or the end of a bonus, where the length is worked out again.
    activated_bonus_x2_timer = FullLength();
  }

  ShowButton(false);
  PlaceButton();
  before_appearance_timer = static_cast<float>(random().Range(25, 40));
  appearance_timer = static_cast<float>(random().Range(4, 7));
}

void BonusHandler::BonusClicked() {
  prefs().SetInt(kIsX2BonusActive, 1);
  ShowBadge(true);
  ShowButton(false);
  // The wait grows with the upgrade so that the button stays away during a bonus started by this
  // tap: with 30 upgrade seconds the bonus lasts 90 seconds and the wait is at least 130.
  const int32_t u0 = platform::SaturateToInt32(UpgradeSeconds());
  before_appearance_timer = static_cast<float>(random().Range(u0 + 100, u0 + 120));
  appearance_timer = static_cast<float>(random().Range(4, 7));
  // The time left is not touched: a tap during a running bonus does not lengthen it.
  prefs().SetInt(kRewardedEnded, 1);
}

void BonusHandler::Update() {
  auto& p = prefs();
  const float dt = frame_time();

  // Whatever sets this key to 1 starts the bonus; no call to this component is needed.
  if (p.GetInt(kRewardedEnded) == 1) {
    p.SetInt(kAdProdsMultiplier, 2);
    ShowBadge(true);
    activated_bonus_x2_timer -= dt;
    log().Log(std::to_string(WholeMinutes(activated_bonus_x2_timer)));
    if (activated_bonus_x2_timer_text)
      activated_bonus_x2_timer_text->SetText(CountdownText(activated_bonus_x2_timer));
    // Every frame, but lazily: the countdown alone commits once a second, not 60 times.
    p.SetFloatLazily(kX2BonusTimer, activated_bonus_x2_timer);
    // Read back from the store, so the end test below judges the stored value.
    activated_bonus_x2_timer = p.GetFloat(kX2BonusTimer);
    if (activated_bonus_x2_timer <= 0) {
      ShowBadge(false);
      p.SetInt(kAdProdsMultiplier, 1);
      p.SetInt(kIsX2BonusActive, 0);
      // The store gets the plain 60 seconds back, while the field gets the length with the
      // upgrade, from which the next bonus counts.
      p.SetFloat(kX2BonusTimer, 60.0f);
      activated_bonus_x2_timer = FullLength();
      p.SetInt(kRewardedEnded, 0);
    }
  }

  // The return holds appearance_timer still during the wait, so the button gets its whole time on
  // screen once the wait has dropped below 0.
  if (before_appearance_timer >= 0) {
    before_appearance_timer -= dt;
    return;
  }
  if (bonus_image)
    if (auto* button = bonus_image->GetComponent<platform::Button>()) button->SetInteractable(true);
  if (appearance_timer >= 0) {
    appearance_timer -= dt;
    ShowButton(true);
  } else {
    // The button was not tapped in time: it is hidden first and then moved, ready for the next
    // round after a new wait.
    before_appearance_timer = static_cast<float>(random().Range(20, 100));
    appearance_timer = static_cast<float>(random().Range(4, 7));
    ShowButton(false);
    PlaceButton();
  }
}

}  // namespace game
