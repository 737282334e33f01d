#include "game/kitchen/coocking_handler.h"

#include "platform/engine/operations.h"
#include "platform/engine/scene_fields.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

void CoockingHandler::DescribeFields(platform::SceneFields& f) {
  f.Ref("order_name_text", order_name_text);
  f.Ref("dish_amount", dish_amount);
  f.Ref("order_image", order_image);
  f.List("ingredients", ingredients);
  f.List("ingredients_names", ingredients_names);
  f.List("ingredients_had_and_needed", ingredients_had_and_needed);
  f.List("coocking_buttons_1_10_100_1000", coocking_buttons_1_10_100_1000);
  f.Ref("needed_coocking_button", needed_coocking_button);
  f.Ref("max_possible_coocking_button", max_possible_coocking_button);
}

void CoockingHandler::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("OnFixedNumberedButtonClick", [this](int amount) { OnFixedNumberedButtonClick(amount); });
}

void CoockingHandler::Start() { ingredients_had_and_needed_relations.clear(); }

void CoockingHandler::Update() {
  if (set_coocking) Refresh();
}

void CoockingHandler::Refresh() { set_coocking = false; }

bool CoockingHandler::CanCook(int32_t, int64_t) const { return false; }

void CoockingHandler::OnFixedNumberedButtonClick(int) {}

}  // namespace game
