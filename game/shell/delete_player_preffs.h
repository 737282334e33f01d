// DeletePlayerPreffs (developer tool, --dev only): wipes every saved key and reloads the scene,
// as the D key does; the data files stay.
#pragma once


#include "platform/engine/component.h"

namespace game {

class DeletePlayerPreffs final : public platform::Component {
  TK_COMPONENT(DeletePlayerPreffs)
 public:
  bool HasUpdate() const override { return false; }
  void DescribeOperations(platform::OperationTable& ops) override;

  void DeletePlP();
};

}  // namespace game
