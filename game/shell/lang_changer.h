// LangChanger: the language button. Components choose their texts by "Lang" when they start, so
// a switch saves the other code and reloads the scene. `lang_changed` tells the reloaded scene
// that this start comes from a switch and not from the player coming back, so the product
// target skips the offline earnings once (its Start runs before this one's, which clears it).
#pragma once

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform {
class Text;
}

namespace game {

class LangChanger final : public platform::Component {
  TK_COMPONENT(LangChanger)
 public:
  explicit LangChanger(KitchenState& state) : state_(state) {}

  // Shows the current code in upper case, "RU" or "EN".
  platform::Text* lang_text = nullptr;

  void Start() override;
  bool HasUpdate() const override { return false; }
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  void ChangeLang();

 private:
  KitchenState& state_;
};

}  // namespace game
