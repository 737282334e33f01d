// AdCard: the offline ad stand-in's card as ordinary objects of the scene, on its top layer, so
// that the painter draws it, hit testing gives it the finger, the redraw gate sees it change and
// scripts read it like any other widget. Canvas units (540 x 960, y down):
//
//   TopLayer/AdCard            the backdrop over the whole game; a click anywhere on the card
//     Panel                    the card itself
//       Badge                  "AD" / "Реклама"
//       Title, Caption         the heading and the line under it
//       Dial                   the seconds left, while there are any
//       Close                  the close mark of an interstitial (any click closes one)
//     Skip                     the rewarded card's Skip button
//
// The card shows what it is given (Show) and reports clicks to whoever put it up: `on_skip` true
// from the Skip button, false from anywhere else on the card.
#pragma once

#include <functional>

#include "platform/ads/ad_overlay.h"
#include "platform/engine/component.h"

namespace platform {

class Scene;

class AdCard final : public Component {
  TK_COMPONENT(AdCard)
 public:
  using Clicked = std::function<void(bool on_skip)>;

  // Puts `card` up on the scene's top layer (building the objects the first time) and sends its
  // clicks to `clicked`.
  static AdCard& Show(Scene& scene, const AdOverlay& card, Clicked clicked);
  // Takes the card down (it stays built, hidden, for the next one).
  static void Hide(Scene& scene);
  // The card that is up on the scene, or nullptr.
  static AdCard* Shown(Scene& scene);

  // What the card shows.
  const AdOverlay& card() const { return card_; }
  // Skip, as a finger on the Skip button would (on an interstitial, which has none: a click on
  // the card, which closes it just the same).
  void Skip();

  bool HasUpdate() const override { return false; }
  bool HandlesClick() const override { return true; }
  void OnPointerClick() override;

 private:
  void Refresh(const AdOverlay& card);

  AdOverlay card_;
  Clicked clicked_;
};

}  // namespace platform
