// HelpersBonusesHandler: the milestone bonuses of one helper. When the watched helper reaches
// level 10, 25, 50, 100 and 250 it grants a one-time permanent raise of a combat stat and shows
// that milestone's badge. Which stat and how much is scene data (bonus_ids, amount).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform { class GameObject; }

namespace game {

class HelpersBonusesHandler final : public platform::Component {
  TK_COMPONENT(HelpersBonusesHandler)
 public:
  // Kinds of bonus.
  enum Kind : int32_t {
    kCritChance = 0,     // IncrCritChance
    kCritDamage = 1,     // IncrCritDamage
    kX2Chance = 2,       // IncrX2Chance
    kClickStrength = 3,  // IncrClickStrength
    kDishExp = 4,        // a debug line only
    kDishCoins = 5,      // a debug line only
  };

  // `run` takes the raises of the combat stats.
  HelpersBonusesHandler(KitchenRun& run, int32_t helper_id, std::vector<int32_t> kinds,
                        std::vector<int32_t> amounts)
      : id(helper_id), bonus_ids(std::move(kinds)), amount(std::move(amounts)), run_(run) {}

  std::vector<platform::GameObject*> bonus_sprites;  // one badge per milestone
  int32_t id = 0;                                    // the watched helper
  std::vector<int32_t> w_upgr_lvls;                  // 10, 25, 50, 100, 250
  std::vector<int32_t> bonus_ids;                    // kind of each milestone
  std::vector<int32_t> amount;                       // size of each milestone's bonus
  std::vector<bool> alr_used;

  void Start() override;
  void Update() override;
  void DescribeFields(platform::SceneFields& f) override;

 private:
  void Apply(int32_t kind, int32_t value);
  std::string level_key_;
  KitchenRun& run_;
};

// The milestone table of the SampleScene: per helper, five (kind, amount) pairs in threshold
// order. Only tap strength (kind 3) and double-drop chance (kind 2) are used.
struct MilestoneBonus {
  int32_t kind;
  int32_t amount;
};
const std::array<std::array<MilestoneBonus, 5>, 13>& HelperMilestoneTable();

}  // namespace game
