/*
 * Keeps the combat numbers in step between the preferences store and memory: a load at creation or
 * start, then raises that store the new sum straight away. Four numbers live in the shared
 * KitchenRun and are raised through static methods, so callers need no component; the helpers'
 * strength sits in its own component.
 */
#include "game/product_target/combat_stats.h"

#include "game/data/keys.h"
#include "game/data/saved_float.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"

namespace game {

void ClickStrengthHandler::Awake() {
  run_.click_strength = LoadFiniteFloat(prefs(), log(), kClickStrength, 1);
}

void ClickStrengthHandler::IncrClickStrength(KitchenRun& run, platform::PreferencesStore& prefs,
                                             float damage) {
  // Starts from the stored number, so a held value that differs from the store is replaced, not
  // added to.
  run.click_strength = FiniteSum(prefs.GetFloat(kClickStrength), damage);
  prefs.SetFloat(kClickStrength, run.click_strength);
}

void CritChanceHandler::Start() {
  run_.crit_chance = LoadFiniteFloat(prefs(), log(), kCritChance, 1);
}

void CritChanceHandler::IncrCritChance(KitchenRun& run, platform::PreferencesStore& prefs,
                                       float damage) {
  // Adds to the held value, so Start must have loaded it; before that, the sum would begin at 0
  // and replace the stored chance. The crit damage and double-drop raises depend on their loads
  // likewise.
  run.crit_chance += damage;
  prefs.SetFloat(kCritChance, run.crit_chance);
}

void CritDamageHandler::Start() {
  run_.crit_damage = LoadFiniteFloat(prefs(), log(), kCritDamage, 1);
}

void CritDamageHandler::IncrCritDamage(KitchenRun& run, platform::PreferencesStore& prefs,
                                       float damage) {
  run.crit_damage += damage;
  prefs.SetFloat(kCritDamage, run.crit_damage);
}

void ProdX2ChanceHandler::Start() {
  run_.prod_x2_chance = LoadFiniteFloat(prefs(), log(), kProdX2Chance, 0);
}

void ProdX2ChanceHandler::IncrX2Chance(KitchenRun& run, platform::PreferencesStore& prefs,
                                       float damage) {
  run.prod_x2_chance += damage;
  prefs.SetFloat(kProdX2Chance, run.prod_x2_chance);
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

}  // namespace game
