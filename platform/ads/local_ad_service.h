// LocalAdService: the desktop game's ad service. It stands in for an advertising network without
// touching one: initialisation always succeeds, a load succeeds after a short pretend delay, and a
// show puts one of its own placeholder cards over the screen instead of a real ad: an AdCard
// (ad_card.h) on the top layer of the attached scene, which takes the clicks on it. Nothing is
// sent anywhere.
//
// Time moves only through DispatchPending(frame_seconds), once per frame on the main thread, and
// every listener callback is delivered from there: a callback that becomes due during one dispatch
// (or from a click between frames) reaches its listener at the next one, as a network SDK calls
// back on the main thread after the call returns.
//
// An ad unit stays loaded after it has been shown (the placeholder needs no new fill), so every
// show of a loaded unit puts up a card. A show of a unit that was never loaded fails with NotReady,
// a show while a card is up fails with AlreadyShowing.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ads/ad_overlay.h"
#include "platform/ads/ad_service.h"

namespace platform {

class LocalAdService final : public AdService {
 public:
  struct Settings {
    double load_seconds = 0.5;          // pretend network time of a load
    double interstitial_seconds = 3.0;  // an interstitial card closes by itself after this
    double rewarded_seconds = 5.0;      // the rewarded card's countdown
    // An interstitial's card goes up this long after the show was asked for (the game's own
    // flourish plays first); the show counts as started, a second show is refused meanwhile.
    double interstitial_lead_seconds = 0;
    // Units shown as rewarded videos; every other unit is an interstitial.
    std::vector<std::string> rewarded_units{"Rewarded_Android"};
    // Whether a card is worded in English (else Russian), asked at each show so that the card
    // follows the player's language; unset: Russian.
    std::function<bool()> english;
  };

  LocalAdService() : LocalAdService(Settings{}) {}
  explicit LocalAdService(Settings settings);

  void Initialize(std::string_view game_id, bool test_mode, AdInitListener* listener) override;
  void Load(std::string_view unit, AdLoadListener* listener) override;
  void Show(std::string_view unit, AdShowListener* listener) override;
  void DispatchPending(double frame_seconds) override;
  void Forget(const void* listener) override;
  bool showing() const override { return current_.has_value(); }
  void AttachScene(Scene* scene) override;

  // The card to draw, while one is up.
  std::optional<AdOverlay> overlay() const;
  // Cards shown since the service was made (tests and diagnostics).
  int shows_started() const { return shows_started_; }

  // A click on the card: `on_skip` when it hit the Skip button. An interstitial closes on any
  // click; a rewarded card closes only on Skip.
  void OverlayClicked(bool on_skip);
  // The same, deciding `on_skip` from the overlay's Skip button rectangle.
  void OverlayClickedAt(float x, float y);

  bool initialized() const { return initialized_; }
  const std::string& game_id() const { return game_id_; }
  bool IsLoaded(std::string_view unit) const;

 private:
  struct Pending {
    const void* listener;
    std::function<void()> deliver;
    double due = 0;     // service time at which it may be delivered
    uint64_t seq = 0;   // queued during a dispatch: waits for the next one
  };
  struct Showing {
    AdOverlay card;
    double lead_left = 0;  // until the card goes up
    AdShowListener* listener;  // null once its listener is forgotten
    const void* identity;
  };

  template <class L>
  static const void* IdentityOf(L* listener) {
    return listener ? dynamic_cast<const void*>(listener) : nullptr;
  }
  void Queue(const void* listener, std::function<void()> deliver, double delay = 0);
  void Close(AdCompletion state);
  bool IsRewardedUnit(std::string_view unit) const;
  // Makes the attached scene's card show what overlay() holds.
  void Present();

  Settings settings_;
  double now_ = 0;
  uint64_t next_seq_ = 0;
  bool initialized_ = false;
  std::string game_id_;
  std::set<std::string, std::less<>> loaded_;
  std::deque<Pending> pending_;
  std::optional<Showing> current_;
  int shows_started_ = 0;
  Scene* scene_ = nullptr;
  bool presented_ = false;  // a card is up on scene_
};

}  // namespace platform
