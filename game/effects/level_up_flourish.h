// LevelUpFlourish: a short banner when the cooking level rises ("Level 7!" with a burst of
// confetti, and what the level unlocked: "New: Beef, Khachapuri"), over every panel, since a
// level-up happens at the cooking station. It watches the level (CoockingLevelHandler::hat_lvl)
// and plays once for each rise; it saves nothing. The desktop ad service holds an interstitial
// back for as long as the flourish lasts, so the player sees the flourish first.
#pragma once

#include <cstdint>
#include <string>

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform { class Image; class Text; }

namespace game {

class CoockingLevelHandler;

class LevelUpFlourish final : public platform::Component {
  TK_COMPONENT(LevelUpFlourish)
 public:
  // Long enough to read the names of what the level unlocked.
  static constexpr float kSeconds = 2.0f;

  explicit LevelUpFlourish(const KitchenCatalogs& catalogs) : catalogs_(catalogs) {}

  CoockingLevelHandler* level = nullptr;
  platform::GameObject* banner = nullptr;  // hidden while nothing plays; scaled as it pops up
  platform::Image* backdrop = nullptr;
  platform::Image* picture = nullptr;
  platform::Text* title = nullptr;
  platform::Text* news = nullptr;  // what the level unlocked
  // The system asks for less motion (SceneOptions): unless "ReduceMotion" says no, the banner
  // shows settled and at full strength for its time and goes, with nothing redrawn meanwhile.
  bool system_reduces_motion = false;

  void Start() override;
  void Update() override;
  void DescribeFields(platform::SceneFields& f) override;

  bool playing() const { return playing_; }
  // Whether the banner playing (or the last one) stands still (read at each level-up).
  bool still() const { return still_; }
  // "Level 7!" / "Уровень 7!"
  static std::string Title(int32_t level, bool english);
  // "New: Beef, Khachapuri" / "Новое: Говядина, Хачапури": the products, then the dishes, whose
  // level is above `from` and at most `to`, by id, in the catalogs' language; "" for none.
  static std::string News(const KitchenCatalogs& catalogs, int32_t from, int32_t to, bool english);

 private:
  void Draw(float t);

  const KitchenCatalogs& catalogs_;
  int32_t seen_level_ = 0;
  float age_ = 0;
  bool playing_ = false;
  bool still_ = false;
  bool english_ = false;
};

}  // namespace game
