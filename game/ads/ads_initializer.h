// AdsInitializer: starts the ad service once per scene load, in its creation step, so that the
// interstitial and the rewarded video can load their ads in their start steps. The answers are
// only logged: no retry, no state, nothing shown to the player.
#pragma once

#include <string>

#include "platform/ads/ad_service.h"
#include "platform/engine/component.h"

namespace game {

class AdsInitializer final : public platform::Component, public platform::AdInitListener {
  TK_COMPONENT(AdsInitializer)
 public:
  // The game's identifier at the ad service; the scene sets it from the --ad-game-id setting.
  std::string _androidGameId = "1234567";
  // The identifier actually passed to the service.
  std::string _gameId;

  void Awake() override { InitializeAds(); }
  bool HasUpdate() const override { return false; }

  void InitializeAds();

  void OnInitializationComplete() override;
  void OnInitializationFailed(platform::AdInitError error, const std::string& message) override;

  // The service is asked without test mode: a constant, not a setting.
  static constexpr bool kTestMode = false;
};

}  // namespace game
