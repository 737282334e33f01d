#include "game/kitchen/dishes_panel_info_handler.h"

#include "platform/engine/operations.h"
#include "platform/engine/scene_fields.h"
#include "platform/ui/text.h"

namespace game {

void DishesPanelInfoHandler::DescribeFields(platform::SceneFields& f) {
  f.List("dish_amount_texts", dish_amount_texts);
  f.List("dish_names_texts", dish_names_texts);
  f.List("dish_panels", dish_panels);
  f.List("dish_images", dish_images);
  f.List("dish_prices_texts", dish_prices_texts);
  f.List("dish_exps_texts", dish_exps_texts);
  f.List("dish_bonuses_texts", dish_bonuses_texts);
  f.Ref("page_text", page_text);
  f.List("dish_close_panels", dish_close_panels);
  f.List("dish_close_panels_text", dish_close_panels_text);
}

void DishesPanelInfoHandler::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("ChangePage", [this](int direction) { ChangePage(direction); });
  ops.Add("SetDishes", [this] { SetDishes(); });
}

void DishesPanelInfoHandler::Start() {
  page = 0;
  max_page = 9;
  SetDishes();
}

void DishesPanelInfoHandler::ChangePage(int direction) {
  page += direction;
  if (page < 0)
    page = max_page;
  else if (page > max_page)
    page = 0;
  SetDishes();
}

void DishesPanelInfoHandler::SetDishes() {}

}  // namespace game
