// WathVideo: one rewarded video per scene load behind a button. The reward is the
// double-production bonus: "RewardedEnded" = 1, which BonusHandler's frame step turns into a
// running bonus. It is given as soon as the player asks for the video, and again when the video
// completes, when it cannot be loaded and when it cannot be shown: the game never withholds it.
#pragma once

#include <string>

#include "platform/ads/ad_service.h"
#include "platform/engine/component.h"

namespace platform {
class Button;
}

namespace game {

class WathVideo final : public platform::Component,
                        public platform::AdLoadListener,
                        public platform::AdShowListener {
  TK_COMPONENT(WathVideo)
 public:
  platform::Button* _showAdButton = nullptr;
  std::string _androidAdUnitId = "Rewarded_Android";
  std::string _iOsAdUnitId = "Rewarded_Android";
  std::string _adUnitId;

  bool is_iphone = false;  // set by the scene

  void Awake() override;
  void Start() override { LoadAd(); }
  // While the bonus runs the video would give nothing: its button is not offered.
  void Update() override;
  void OnDestroy() override;
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  void LoadAd();
  // Becomes a click listener of _showAdButton once the ad has loaded.
  void ShowAd();

  void OnAdLoaded(const std::string& unit) override;
  void OnAdFailedToLoad(const std::string& unit, platform::AdLoadError error,
                        const std::string& message) override;
  void OnShowFailure(const std::string& unit, platform::AdShowError error,
                     const std::string& message) override;
  void OnShowStart(const std::string& unit) override;
  void OnShowClick(const std::string& unit) override;
  void OnShowComplete(const std::string& unit, platform::AdCompletion state) override;

 private:
  void GiveReward();
};

}  // namespace game
