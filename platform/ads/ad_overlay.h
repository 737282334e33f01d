// AdOverlay: what one of the offline ad stand-in's (LocalAdService) placeholder cards shows, and
// where it takes clicks; the card on the scene (ad_card.h) is built from it. Canvas units (540 x
// 960, y down).
//
//   interstitial: a full-screen card that closes by itself after a few seconds; a click anywhere
//                 closes it at once
//   rewarded:     a card with a countdown and a Skip button; the countdown running out reports the
//                 video as completed, Skip reports it as skipped; a click elsewhere does nothing
#pragma once

#include <string>

#include "platform/engine/rect_transform.h"

namespace platform {

struct AdOverlay {
  bool rewarded = false;
  std::string unit;          // the ad unit being shown ("inter", "Rewarded_Android")
  std::string badge;         // the corner badge: "AD" or "Реклама"
  std::string title;         // the card's heading, in the player's language
  std::string caption;       // one line under the heading
  float seconds_left = 0;    // counts down to 0
  float seconds_total = 0;
  // The Skip button of a rewarded card (empty for an interstitial).
  Rect skip_button;
  std::string skip_caption;  // "Пропустить" or "Skip"
};

}  // namespace platform
