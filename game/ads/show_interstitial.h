// ShowInterstitial: loads one full-screen interstitial when the scene starts and shows it when
// the cooking level rises from level 6 or higher (CoockingLevelHandler::IncrExp calls ShowAd
// through its scene reference). Its callbacks only write debug lines; it grants nothing.
#pragma once

#include <string>

#include "platform/ads/ad_service.h"
#include "platform/engine/component.h"

namespace game {

class ShowInterstitial final : public platform::Component,
                               public platform::AdLoadListener,
                               public platform::AdShowListener {
  TK_COMPONENT(ShowInterstitial)
 public:
  std::string _androidAdUnitId = "inter";
  std::string _iOsAdUnitId = "inter";
  std::string _adUnitId;
  // Set on start (before the load is asked for) and again when the load is reported; nothing
  // clears it, so every ShowAd after start asks the service to show.
  bool ad_loaded = false;

  // The placement is chosen by platform; the scene sets this (the desktop game is never one).
  bool is_iphone = false;

  void Awake() override;
  void Start() override;
  bool HasUpdate() const override { return false; }
  void DescribeOperations(platform::OperationTable& ops) override;

  void LoadAd();
  void ShowAd();

  void OnAdLoaded(const std::string& unit) override;
  void OnAdFailedToLoad(const std::string& unit, platform::AdLoadError error,
                        const std::string& message) override;
  void OnShowFailure(const std::string& unit, platform::AdShowError error,
                     const std::string& message) override;
  void OnShowStart(const std::string& unit) override;
  void OnShowClick(const std::string& unit) override;
  void OnShowComplete(const std::string& unit, platform::AdCompletion state) override;
};

}  // namespace game
