/*
 * Picks an ad unit in Awake, asks the service to load it in Start and to show it when ShowAd is
 * called. The order matters: LoadAd and ShowAd both use _adUnitId, which stays empty until Awake
 * has run. The object passes itself as the listener, so the service's answers come back through
 * the On... methods.
 */
#include "game/ads/show_interstitial.h"

#include "platform/engine/operations.h"
#include "platform/log/debug_log.h"

namespace game {

void ShowInterstitial::Awake() { _adUnitId = is_iphone ? _iOsAdUnitId : _androidAdUnitId; }

void ShowInterstitial::Start() {
  ad_loaded = true;
  LoadAd();
}

void ShowInterstitial::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("ShowAd", [this] { ShowAd(); });
  ops.Add("LoadAd", [this] { LoadAd(); });
}

void ShowInterstitial::LoadAd() {
  log().Log("Loading Ad: " + _adUnitId);
  ads().Load(_adUnitId, this);
}

void ShowInterstitial::ShowAd() {
  // Holds back only a call made before Start, which sets the flag without waiting for the
  // service's answer.
  if (!ad_loaded) return;
  log().Log("Showing Ad: " + _adUnitId);
  ads().Show(_adUnitId, this);
}

void ShowInterstitial::OnAdLoaded(const std::string& /*unit*/) {
  ad_loaded = true;
  log().Log("Ad loaded");
}

void ShowInterstitial::OnAdFailedToLoad(const std::string& unit, platform::AdLoadError error,
                                        const std::string& message) {
  log().Log("Error loading Ad Unit: " + unit + " - " + platform::ToString(error) + " - " + message);
}

void ShowInterstitial::OnShowFailure(const std::string& unit, platform::AdShowError error,
                                     const std::string& message) {
  log().Log("Error showing Ad Unit " + unit + ": " + platform::ToString(error) + " - " + message);
}

void ShowInterstitial::OnShowStart(const std::string& /*unit*/) {}

void ShowInterstitial::OnShowClick(const std::string& /*unit*/) {}

void ShowInterstitial::OnShowComplete(const std::string& /*unit*/,
                                      platform::AdCompletion /*state*/) {
  log().Log("Ad shown");
}

}  // namespace game
