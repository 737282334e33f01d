// ProductPanelInfoHandler: the pantry. One row per product with its picture, name and the units
// on hand; products the hat level has not unlocked show "???" and a darkened picture. The rows
// are redrawn once per opening of the pantry panel (the panel navigation sets the registry's
// `_prod_panel_opened`), in the first frame after it.
#pragma once

#include <string>
#include <vector>

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace game {

class CoockingLevelHandler;

class ProductPanelInfoHandler final : public platform::Component {
  TK_COMPONENT(ProductPanelInfoHandler)
 public:
  explicit ProductPanelInfoHandler(KitchenState& state) : state_(state) {}

  std::string prod_amount_text;
  bool panel_opened = false;
  std::vector<platform::Text*> product_amount_texts;
  std::vector<platform::Text*> product_names_texts;
  std::vector<platform::Image*> product_images;
  CoockingLevelHandler* clh = nullptr;

  void Start() override;
  void Update() override;
  void DescribeFields(platform::SceneFields& f) override;

 private:
  // Names and picture colours by the current hat level.
  void DrawNamesAndColours();
  void DrawAmounts();
  bool Locked(std::size_t product) const;
  KitchenState& state_;
};

}  // namespace game
