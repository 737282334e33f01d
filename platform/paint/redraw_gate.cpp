/*
 * Compares the current scene, its version and the card's text signature with those stored by the
 * last Drawn. Drawn must follow each drawing, since it alone clears the forced flag and stores the
 * new state.
 */
#include "platform/paint/redraw_gate.h"

#include <cmath>

#include "platform/engine/scene.h"

namespace platform::paint {

std::string RedrawGate::Signature(const AdOverlay* card) {
  if (!card) return {};
  // Rounding up makes 4.9 and 4.2 seconds both read 5.
  return std::string(card->rewarded ? "r|" : "i|") + card->title + "|" + card->caption + "|" +
         std::to_string(static_cast<int>(std::ceil(card->seconds_left))) + "|" +
         card->skip_caption + "|" + std::to_string(card->skip_button.w > 0);
}

bool RedrawGate::Changed(const Scene& scene, const AdOverlay* card) const {
  return forced_ || &scene != scene_ || scene.visual_version() != version_ ||
         Signature(card) != card_;
}

void RedrawGate::Drawn(const Scene& scene, const AdOverlay* card) {
  forced_ = false;
  scene_ = &scene;
  version_ = scene.visual_version();
  card_ = Signature(card);
}

}  // namespace platform::paint
