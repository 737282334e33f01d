#include "game/economy/helpers_bonuses_handler.h"

#include "game/data/keys.h"
#include "game/economy/helpers_upgrade_handler.h"
#include "game/product_target/combat_stats.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"

namespace game {

const std::array<std::array<MilestoneBonus, 5>, 13>& HelperMilestoneTable() {
  // Tap strength grows with the helper (its start damage: 2, 4, 10, ... 50000) and with the
  // milestone (x2, x10, x50); the double-drop chance adds 1 and then 2 percent per helper.
  static const auto table = [] {
    constexpr int32_t kTap = HelpersBonusesHandler::kClickStrength;
    constexpr int32_t kX2 = HelpersBonusesHandler::kX2Chance;
    std::array<std::array<MilestoneBonus, 5>, 13> t{};
    for (int i = 0; i < 13; ++i) {
      // Helper 1 has start damage 4, so its five amounts are 8, 1, 40, 2 and 200. The largest,
      // 50000 * 50 = 2500000, fits an int32_t.
      auto base = static_cast<int32_t>(HelpersUpgradeHandler::StartDamage(i));
      t[i] = {MilestoneBonus{kTap, base * 2}, MilestoneBonus{kX2, 1},
              MilestoneBonus{kTap, base * 10}, MilestoneBonus{kX2, 2},
              MilestoneBonus{kTap, base * 50}};
    }
    return t;
  }();
  return table;
}

void HelpersBonusesHandler::DescribeFields(platform::SceneFields& f) {
  f.List("bonus_sprites", bonus_sprites);
}

void HelpersBonusesHandler::Start() {
  w_upgr_lvls = {10, 25, 50, 100, 250};
  alr_used.clear();
  level_key_ = HelperLvlKey(id);
  int32_t lvl = prefs().GetInt(level_key_);
  for (std::size_t k = 0; k < bonus_sprites.size() && k < w_upgr_lvls.size(); ++k) {
    // A milestone passed before this start is not granted again, but its badge shows: the row
    // tells every milestone the cook has reached, not only those reached in this session.
    const bool passed = lvl >= w_upgr_lvls[k];
    if (bonus_sprites[k]) bonus_sprites[k]->SetActive(passed);
    alr_used.push_back(passed);
  }
}

void HelpersBonusesHandler::Update() {
  if (alr_used.empty()) return;
  int32_t lvl = prefs().GetInt(level_key_);
  for (std::size_t k = 0; k < alr_used.size(); ++k) {
    // A bulk purchase can pass several thresholds between two frames; going from 0 to 100 grants
    // four in this one loop.
    if (lvl < w_upgr_lvls[k] || alr_used[k]) continue;
    if (bonus_sprites[k]) bonus_sprites[k]->SetActive(true);
    // A milestone without a kind gets -1, which Apply ignores.
    Apply(k < bonus_ids.size() ? bonus_ids[k] : -1, k < amount.size() ? amount[k] : 0);
    alr_used[k] = true;
  }
}

void HelpersBonusesHandler::Apply(int32_t kind, int32_t value) {
  float v = static_cast<float>(value);
  switch (kind) {
    case kCritChance: CritChanceHandler::IncrCritChance(run_, prefs(), v); break;
    case kCritDamage: CritDamageHandler::IncrCritDamage(run_, prefs(), v); break;
    case kX2Chance: ProdX2ChanceHandler::IncrX2Chance(run_, prefs(), v); break;
    case kClickStrength: ClickStrengthHandler::IncrClickStrength(run_, prefs(), v); break;
    case kDishExp: log().Log("+ to dish exp = " + std::to_string(value)); break;
    case kDishCoins: log().Log("+ to dish coins = " + std::to_string(value)); break;
    default: break;
  }
}

}  // namespace game
