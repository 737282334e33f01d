/*
 * On start, looks up each dish's menu entry by its scene path and sets its picture.
 */
#include "game/kitchen/menu_panel_handler.h"

#include <string>

#include "game/data/stats_saver.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_fields.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

void MenuPanelHandler::DescribeFields(platform::SceneFields& f) {
  f.Ref("test_obj", test_obj);
  f.List("menu_dishes_time_texts", menu_dishes_time_texts);
}

void MenuPanelHandler::Start() {
  for (std::size_t i = 0; i < state_.catalogs._all_dishes.size(); ++i) {
    // Entry names count from 1 while dish ids count from 0, so dish 0 belongs to the path ending
    // in MenuDish1.
    image_addr = std::string(kEntryPrefix) + std::to_string(i + 1);
    menu_dish_text_addr = image_addr + "/Text";
    platform::GameObject* entry = scene().Find(image_addr);
    // An absent entry or picture skips that dish alone; later dishes still get theirs.
    if (!entry || i >= menu_dish_sprites.size()) continue;
    if (auto* image = entry->GetComponent<platform::Image>()) image->SetPicture(menu_dish_sprites[i]);
  }
}

}  // namespace game
