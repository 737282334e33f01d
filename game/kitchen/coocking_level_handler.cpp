#include "game/kitchen/coocking_level_handler.h"

#include <cmath>
#include <string>

#include "game/effects/sound_cues.h"
#include "game/ads/show_interstitial.h"
#include "game/data/keys.h"
#include "platform/engine/scene.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace game {

void CoockingLevelHandler::DescribeFields(platform::SceneFields& f) {
  f.Ref("hat_lvl_text", hat_lvl_text);
  f.Ref("hat_lvl_slider", hat_lvl_slider);
}

void CoockingLevelHandler::DescribeOperations(platform::OperationTable& ops) {
  // Scripts and the developer tools give whole amounts of experience.
  ops.Add("IncrExp", [this](int exp) { IncrExp(static_cast<float>(exp)); });
}

void CoockingLevelHandler::Start() {
  show_ad = GetComponent<ShowInterstitial>();
  sounds_ = scene().FindComponent<SoundCues>();
  hat_lvl_exp_needed = {10,    25,     50,     100,    250,     400,     750,     1000,
                        1500,  3000,   7500,   10000,  15000,   20000,   50000,   100000,
                        200000, 400000, 1000000, 2000000, 5000000, 1000000000};
  if (!prefs().HasKey(kHatLevel)) prefs().SetInt(kHatLevel, 0);
  if (!prefs().HasKey(kHatLevelExp)) prefs().SetFloat(kHatLevelExp, 0);
  hat_lvl = prefs().GetInt(kHatLevel);
  hat_lvl_exp = prefs().GetFloat(kHatLevelExp);
  // A level below 0 has no threshold; the level of a new player stands in. (The product target
  // reads the same key at its start and logs the bad value once.)
  if (hat_lvl < 0) hat_lvl = 0;
  if (!std::isfinite(hat_lvl_exp)) {
    log().Warn("HatLevelExp is not a finite number; 0 is used");
    hat_lvl_exp = 0;
  }
  DrawLevelText();
  DrawSliderMax();
  if (hat_lvl_slider) hat_lvl_slider->SetValue(hat_lvl_exp);
}

void CoockingLevelHandler::IncrExp(float exp) {
  if (hat_lvl <= kTopLevel) {
    hat_lvl_exp += exp;
    if (HasNextThreshold() && hat_lvl_exp >= hat_lvl_exp_needed[hat_lvl]) {
      // The interstitial is asked for before anything of the level-up changes.
      if (hat_lvl >= 6 && show_ad) show_ad->ShowAd();
      float old_threshold = hat_lvl_exp_needed[hat_lvl];
      ++hat_lvl;
      hat_lvl_exp -= old_threshold;
      prefs().SetInt(kHatLevel, hat_lvl);
      DrawLevelText();
      if (sounds_) sounds_->Play(Cue::kLevelUp);
    }
    prefs().SetFloat(kHatLevelExp, hat_lvl_exp);
    state_.Changed();
  }
  DrawSliderMax();
  if (hat_lvl_slider) hat_lvl_slider->SetValue(hat_lvl_exp);
}

bool CoockingLevelHandler::HasNextThreshold() const {
  return hat_lvl >= 0 && hat_lvl < kTopLevel &&
         static_cast<std::size_t>(hat_lvl) < hat_lvl_exp_needed.size();
}

void CoockingLevelHandler::DrawLevelText() {
  if (!hat_lvl_text) return;
  const bool en = prefs().GetString(kLang) == "en";
  hat_lvl_text->SetText((en ? "Level " : "Уровень ") + std::to_string(hat_lvl));
}

void CoockingLevelHandler::DrawSliderMax() {
  if (!hat_lvl_slider) return;
  // From the top level on there is no next threshold: the bar shows full.
  if (HasNextThreshold())
    hat_lvl_slider->SetMaxValue(hat_lvl_exp_needed[hat_lvl]);
  else
    hat_lvl_slider->SetMaxValue(hat_lvl_exp);
}

}  // namespace game
