// LevelUpFlourish: a short banner when the cooking level rises ("Level 7!" with a burst of
// confetti), over every panel, since a level-up happens at the cooking station. It watches the
// level (CoockingLevelHandler::hat_lvl) and plays once for each rise; it saves nothing. The
// desktop ad service holds an interstitial back for as long as the flourish lasts, so the player
// sees the flourish first.
#pragma once

#include <cstdint>

#include "platform/engine/component.h"

namespace platform { class Image; class Text; }

namespace game {

class CoockingLevelHandler;

class LevelUpFlourish final : public platform::Component {
  TK_COMPONENT(LevelUpFlourish)
 public:
  static constexpr float kSeconds = 1.2f;

  CoockingLevelHandler* level = nullptr;
  platform::GameObject* banner = nullptr;  // hidden while nothing plays; scaled as it pops up
  platform::Image* backdrop = nullptr;
  platform::Image* picture = nullptr;
  platform::Text* title = nullptr;

  void Start() override;
  void Update() override;
  void DescribeFields(platform::SceneFields& f) override;

  bool playing() const { return playing_; }
  // "Level 7!" / "Уровень 7!"
  static std::string Title(int32_t level, bool english);

 private:
  void Draw(float t);

  int32_t seen_level_ = 0;
  float age_ = 0;
  bool playing_ = false;
  bool english_ = false;
};

}  // namespace game
