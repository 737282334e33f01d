// DishesPanelInfoHandler: the recipe book. Five slots per page show a dish each: picture, name,
// portions on hand, the current price of a portion, the experience a portion earns and, while
// the dish is locked, an overlay with the level that opens it. The page buttons leaf through the
// book with wrap-around; picking a slot (through the panel navigation, which reads `page`)
// opens the cooking station on that dish. Redrawn on start, on every page change and after
// every cooking.
#pragma once

#include <cstdint>
#include <vector>

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform {
class Text;
}  // namespace platform

namespace game {

class CoockingLevelHandler;
class DishesHandler;
class StatsSaver;

class DishesPanelInfoHandler final : public platform::Component {
  TK_COMPONENT(DishesPanelInfoHandler)
 public:
  explicit DishesPanelInfoHandler(KitchenState& state) : state_(state) {}

  static constexpr int32_t kSlotsPerPage = 5;

  StatsSaver* tcoo = nullptr;
  std::vector<platform::Text*> dish_amount_texts;
  std::vector<platform::Text*> dish_names_texts;
  // The slot panels; each carries the button that picks the slot's dish.
  std::vector<platform::GameObject*> dish_panels;
  std::vector<platform::GameObject*> dish_images;
  std::vector<platform::Text*> dish_prices_texts;
  std::vector<platform::Text*> dish_exps_texts;
  std::vector<platform::Text*> dish_bonuses_texts;
  int32_t page = 0;
  platform::Text* page_text = nullptr;
  int32_t max_page = 9;
  std::vector<platform::GameObject*> dish_close_panels;
  std::vector<platform::Text*> dish_close_panels_text;
  float dish_price_multyplier = 1;
  DishesHandler* dh = nullptr;
  CoockingLevelHandler* clh = nullptr;

  void Start() override;
  bool HasUpdate() const override { return false; }
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  // Moves the page by `direction`, wrapping around at both ends, and redraws.
  void ChangePage(int direction);
  // Redraws the page label and the five slots.
  void SetDishes();

 private:
  // Dish `d` is in the catalog and has a name, a level and an experience to show.
  bool CanDraw(int64_t d) const;
  KitchenState& state_;
};

}  // namespace game
