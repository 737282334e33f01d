// CheatHandler (developer tool, --dev only): grants units of any product, the id and the amount
// typed into two fields.
#pragma once


#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform {
class InputField;
}

namespace game {

class CheatHandler final : public platform::Component {
  TK_COMPONENT(CheatHandler)
 public:
  explicit CheatHandler(KitchenState& state) : state_(state) {}

  platform::InputField* prod_id_field = nullptr;
  platform::InputField* prod_count_field = nullptr;

  bool HasUpdate() const override { return false; }
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  // Adds the amount to the product's pantry count in the registry. The record is not saved here:
  // the change reaches the product file at the product's next save.
  void GetProd();

 private:
  KitchenState& state_;
};

}  // namespace game
