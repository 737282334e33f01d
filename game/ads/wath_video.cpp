/*
 * Arms a button with a rewarded ad and records the reward as a single preference value. Awake
 * picks the ad unit before Start asks for its load, and the later reports are matched against that
 * unit. The button is disabled until OnAdLoaded attaches ShowAd to it, and a press disables it
 * again until another load is reported. Separately, Update hides or shows the button from the
 * stored reward flag.
 */
#include "game/ads/wath_video.h"

#include "game/data/keys.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"
#include "platform/ui/button.h"

namespace game {

void WathVideo::Awake() {
  _adUnitId = is_iphone ? _iOsAdUnitId : _androidAdUnitId;
  if (_showAdButton) _showAdButton->SetInteractable(false);
}

void WathVideo::OnDestroy() {
  // The listener added in OnAdLoaded captures this component, so it must not outlive it on the
  // button.
  if (_showAdButton) _showAdButton->RemoveAllListeners();
}

void WathVideo::Update() {
  if (!_showAdButton) return;
  _showAdButton->gameObject().SetActive(prefs().GetInt(kRewardedEnded) != 1);
}

void WathVideo::DescribeFields(platform::SceneFields& f) { f.Ref("_showAdButton", _showAdButton); }

void WathVideo::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("ShowAd", [this] { ShowAd(); });
  ops.Add("LoadAd", [this] { LoadAd(); });
}

void WathVideo::LoadAd() {
  log().Log("Loading Ad: " + _adUnitId);
  ads().Load(_adUnitId, this);
}

// Stores a fixed 1 rather than counting up, so a press followed by its completion report does not
// add up to two rewards.
void WathVideo::GiveReward() { prefs().SetInt(kRewardedEnded, 1); }

void WathVideo::ShowAd() {
  // Disabled before the service is asked, so a second press cannot request the same ad again.
  if (_showAdButton) _showAdButton->SetInteractable(false);
  ads().Show(_adUnitId, this);
  GiveReward();
}

void WathVideo::OnAdLoaded(const std::string& unit) {
  log().Log("Ad Loaded: " + unit);
  if (unit != _adUnitId || !_showAdButton) return;
  _showAdButton->AddListener([this] { ShowAd(); });
  _showAdButton->SetInteractable(true);
}

void WathVideo::OnAdFailedToLoad(const std::string& unit, platform::AdLoadError error,
                                 const std::string& message) {
  log().Log("Error loading Ad Unit " + unit + ": " + platform::ToString(error) + " - " + message);
  GiveReward();
}

void WathVideo::OnShowFailure(const std::string& unit, platform::AdShowError error,
                              const std::string& message) {
  log().Log("Error showing Ad Unit " + unit + ": " + platform::ToString(error) + " - " + message);
  GiveReward();
}

void WathVideo::OnShowStart(const std::string& /*unit*/) {}

void WathVideo::OnShowClick(const std::string& /*unit*/) {}

void WathVideo::OnShowComplete(const std::string& unit, platform::AdCompletion state) {
  // An ad that was not watched to its end stops here, but the flag set by ShowAd stays.
  if (unit != _adUnitId || state != platform::AdCompletion::Completed) return;
  log().Log("Rewarded ad completed");
  GiveReward();
}

}  // namespace game
