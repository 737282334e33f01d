#include "game/kitchen/orders_handler.h"

#include "platform/engine/operations.h"
#include "platform/engine/scene_fields.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

void OrdersHandler::DescribeFields(platform::SceneFields& f) {
  f.List("orders", orders);
  f.List("orders_pics", orders_pics);
  f.List("orders_names_text", orders_names_text);
  f.List("orders_needed_text", orders_needed_text);
  f.Ref("coocking_level_text", coocking_level_text);
}

void OrdersHandler::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("NewOrder", [this] { NewOrder(); });
  ops.Add("Order", [this] { Order(); });
  ops.Add("DeleteCoockingLvl", [this] { DeleteCoockingLvl(); });
}

void OrdersHandler::Start() { set_order = true; }

void OrdersHandler::Update() {
  if (set_order) set_order = false;
}

void OrdersHandler::NewOrder() {}
void OrdersHandler::Order() {}
void OrdersHandler::DeleteCoockingLvl() {}

}  // namespace game
