/*
 * Holds combat numbers in memory and in the preferences store, so that a raise survives a restart.
 * Loading goes through LoadFiniteFloat, and a raise updates the held value and the key together.
 * Most raises add to the held value, so the component's load has to come first.
 */
#include "game/target/combat_stats.h"

#include "game/data/keys.h"
#include "game/data/saved_float.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"

namespace game {

void ClickStrengthHandler::Awake() {
  click_strength = LoadFiniteFloat(prefs(), log(), kClickStrength, 1);
}

void ClickStrengthHandler::IncrClickStrength(platform::PreferencesStore& prefs, float damage) {
  // Starts from the stored number, not the static: with 5 stored and a raise of 2, both end at 7
  // even if Awake has not run yet.
  click_strength = FiniteSum(prefs.GetFloat(kClickStrength), damage);
  prefs.SetFloat(kClickStrength, click_strength);
}

void CritChanceHandler::Start() { crit_chance = LoadFiniteFloat(prefs(), log(), kCritChance, 1); }

void CritChanceHandler::IncrCritChance(platform::PreferencesStore& prefs, float damage) {
  // Builds on the held value: Start must have loaded it, or the sum would begin at 0 and replace
  // the saved chance.
  crit_chance += damage;
  prefs.SetFloat(kCritChance, crit_chance);
}

void CritDamageHandler::Start() { crit_damage = LoadFiniteFloat(prefs(), log(), kCritDamage, 1); }

void CritDamageHandler::IncrCritDamage(platform::PreferencesStore& prefs, float damage) {
  crit_damage += damage;
  prefs.SetFloat(kCritDamage, crit_damage);
}

void ProdX2ChanceHandler::Start() {
  prod_x2_chance = LoadFiniteFloat(prefs(), log(), kProdX2Chance, 0);
}

void ProdX2ChanceHandler::IncrX2Chance(platform::PreferencesStore& prefs, float damage) {
  prod_x2_chance += damage;
  prefs.SetFloat(kProdX2Chance, prod_x2_chance);
}

void HelpersStrengthHandler::Start() {
  helpers_strength = LoadFiniteFloat(prefs(), log(), kHelpersStrength, 0);
}

float HelpersStrengthHandler::GetHelpersStrength() const {
  return prefs().GetFloat(kHelpersStrength);
}

void HelpersStrengthHandler::IncrHelpersStrength(float damage) {
  helpers_strength = FiniteSum(helpers_strength, damage);
  prefs().SetFloat(kHelpersStrength, helpers_strength);
}

void ResetCombatStatStatics() {
  // Memory only: the keys keep their values, and the next Awake or Start loads them again.
  ClickStrengthHandler::click_strength = 0;
  CritChanceHandler::crit_chance = 0;
  CritDamageHandler::crit_damage = 0;
  ProdX2ChanceHandler::prod_x2_chance = 0;
}

}  // namespace game
