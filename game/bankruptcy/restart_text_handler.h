// RestartTextHandler: the fixed texts of the bankruptcy screen and its confirmation panel, set
// once on start in the language of "Lang" (English for "en", Russian otherwise). A change of
// language reloads the scene, so the texts follow it.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace platform {
class Text;
}

namespace game {

class RestartTextHandler final : public platform::Component {
  TK_COMPONENT(RestartTextHandler)
 public:
  std::vector<platform::Text*> upgr_sliders_text;  // one per upgrade row, in upgrade order
  std::vector<std::string> upgr_sliders_ru, upgr_sliders_en;
  std::vector<std::string> accept_texts_ru, accept_texts_en;
  platform::Text* you_lose_text = nullptr;
  platform::Text* you_lose_text_text = nullptr;
  platform::Text* you_receive_text_text = nullptr;
  platform::Text* reject_button_text = nullptr;
  platform::Text* bankrupt_button_text = nullptr;

  void Start() override;
  bool HasUpdate() const override { return false; }
  void DescribeFields(platform::SceneFields& f) override;
};

}  // namespace game
