/*
 * Turns two typed texts into a stock change for one product. GetProd is reached by name through
 * the operation table and touches the registry after both texts have parsed and the id is in
 * range; a refusal is logged and leaves the state as it was.
 */
#include "game/shell/cheat_handler.h"

#include <string>

#include "game/data/stats_saver.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/text/number_format.h"
#include "platform/ui/input_field.h"

namespace game {

void CheatHandler::DescribeFields(platform::SceneFields& f) {
  f.Ref("prod_id_field", prod_id_field);
  f.Ref("prod_count_field", prod_count_field);
}

void CheatHandler::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("GetProd", [this] { GetProd(); });
}

void CheatHandler::GetProd() {
  int32_t id = 0, n = 0;
  // A field that is not set reads as empty text instead of being dereferenced.
  const std::string id_text = prod_id_field ? prod_id_field->text() : std::string();
  const std::string n_text = prod_count_field ? prod_count_field->text() : std::string();
  if (!platform::ParseInt32(id_text, id)) {
    log().Log("GetProd: the product id is not a whole number: \"" + id_text + "\"");
    return;
  }
  if (!platform::ParseInt32(n_text, n)) {
    log().Log("GetProd: the amount is not a whole number: \"" + n_text + "\"");
    return;
  }
  // With 10 products the ids 0 to 9 pass.
  if (id < 0 || id >= static_cast<int32_t>(state_.catalogs._all_prods.size())) {
    log().Log("GetProd: no product " + std::to_string(id));
    return;
  }
  state_.catalogs._all_prods[id].prod_count += n;
  state_.Changed();
}

}  // namespace game
