/*
 * Passes the game id to the ad service with this object as the listener, and logs whichever answer
 * comes back. InitializeAds sets _gameId first, so the id logged is the one passed.
 */
#include "game/ads/ads_initializer.h"

#include "platform/log/debug_log.h"

namespace game {

void AdsInitializer::InitializeAds() {
  // The same identifier on every platform.
  _gameId = _androidGameId;
  ads().Initialize(_gameId, kTestMode, this);
  log().Log("Initializing the ad service with game id " + _gameId);
}

void AdsInitializer::OnInitializationComplete() { log().Log("Ad service initialization complete."); }

void AdsInitializer::OnInitializationFailed(platform::AdInitError error,
                                            const std::string& message) {
  log().Log(std::string("Ad service initialization failed: ") + platform::ToString(error) + " - " +
            message);
}

}  // namespace game
