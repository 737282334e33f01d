// MenuPanelHandler: the menu strip inside the cooking panel, one entry per dish, found by its
// scene path "CoockingPanel/CoockingMenu/MenuDish<id + 1>". On start every entry gets its dish's
// picture; nothing changes afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform {
class Text;
}  // namespace platform

namespace game {

class MenuPanelHandler final : public platform::Component {
  TK_COMPONENT(MenuPanelHandler)
 public:
  explicit MenuPanelHandler(KitchenState& state) : state_(state) {}

  static constexpr std::string_view kEntryPrefix = "CoockingPanel/CoockingMenu/MenuDish";

  platform::GameObject* test_obj = nullptr;
  // One picture per dish id, set up by the scene.
  std::vector<std::string> menu_dish_sprites;
  std::string image_addr;
  std::string menu_dish_text_addr;
  std::vector<platform::Text*> menu_dishes_time_texts;

  void Start() override;
  bool HasUpdate() const override { return false; }
  void DescribeFields(platform::SceneFields& f) override;

 private:
  KitchenState& state_;
};

}  // namespace game
