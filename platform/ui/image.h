// Image: a picture (a name that the backend resolves, e.g. "emoji:1F95A", or empty for a plain
// coloured panel) tinted by a colour. An image is a raycast target: it takes the pointer, so an
// open panel blocks what lies under it.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/ui/colour.h"

namespace platform {

class Image final : public Component {
  TK_COMPONENT(Image)
 public:
  explicit Image(std::string picture = {}, Colour colour = Colour::White(), bool raycast = true)
      : picture_(std::move(picture)), colour_(colour), raycast_(raycast) {}

  void Awake() override { gameObject().raycast_target = raycast_; }
  const std::string& picture() const { return picture_; }
  void SetPicture(std::string_view picture) {
    if (picture_ == picture) return;
    picture_.assign(picture);
    gameObject().MarkDirty();
  }
  const Colour& colour() const { return colour_; }
  void SetColour(Colour c) {
    if (colour_ == c) return;
    colour_ = c;
    gameObject().MarkDirty();
  }
  bool raycast() const { return raycast_; }

  // Drawing hint: corner radius in canvas units.
  float corner_radius = 0;

  bool HasUpdate() const override { return false; }
  // A plain (or rounded) rectangle in the colour, or the picture fitted into the rectangle.
  void Paint(paint::PaintRecorder& rec, const paint::PaintFrame& frame) const override;

 private:
  std::string picture_;
  Colour colour_;
  bool raycast_;
};

}  // namespace platform
