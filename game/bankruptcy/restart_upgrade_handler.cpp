/*
 * Lets the player spend restart points on upgrades and trades the current run for more points.
 * Start reads the stored total and the upgrade values and derives what is left to spend; the plus
 * and minus buttons then move one step and one point at a time. OnBankraptButton only previews the
 * gain, while OkButton pays it, resets the run's preferences and data files, and reloads the scene
 * so that Start rebuilds everything from storage.
 */
#include "game/shell/backup_schedule.h"
#include "platform/save/save_keeper.h"
#include "game/bankruptcy/restart_upgrade_handler.h"

#include <cmath>

#include "game/data/dishes_handler.h"
#include "game/data/keys.h"
#include "game/data/products_handler.h"
#include "game/data/stats_saver.h"
#include "game/shell/number_notation.h"
#include "game/shell/statistics.h"
#include "platform/engine/engine.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/text.h"

namespace game {

using platform::FormatGeneral;
using platform::RoundHalfEven;

void RestartUpgradeHandler::DescribeFields(platform::SceneFields& f) {
  f.List("upgr_values_text", upgr_values_text);
  f.Ref("restart_points_avail_text", restart_points_avail_text);
  f.Ref("you_receive_text", you_receive_text);
  f.Ref("sure_panel", sure_panel);
}

void RestartUpgradeHandler::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("OnPlusButton", [this](int id) { OnPlusButton(id); });
  ops.Add("OnMinusButton", [this](int id) { OnMinusButton(id); });
  ops.Add("OnBankraptButton", [this] { OnBankraptButton(); });
  ops.Add("OnRejectButton", [this] { OnRejectButton(); });
  ops.Add("OkButton", [this] { OkButton(); });
}

// Upgrade 3 is rounded to two decimals so that the small error of repeated float steps does not
// show in its label.
std::string RestartUpgradeHandler::ValueText(int id, float value) {
  if (id == 3) return FormatGeneral(RoundHalfEven(static_cast<double>(value), 2));
  return FormatGeneral(value);
}

// One point per hundred dishes, rounded to the nearest whole: 1270 dishes give 12.7, so 13 points,
// and 40 dishes give 0.
float RestartUpgradeHandler::PointsForBankruptcy() const {
  const float dishes = prefs().GetFloat(kDishesCoocked);
  const float points = RoundHalfEven(dishes * 0.01f);
  // A count that is not a number (or too large to be one after the product) gives none, rather
  // than turning the saved points into a value the next start has to throw away.
  if (!std::isfinite(points)) {
    log().Warn("DishesCoocked: not a finite count of dishes; a bankruptcy gives 0 points");
    return 0;
  }
  return points;
}

float RestartUpgradeHandler::ReadFinite(const std::string& key) {
  const float v = prefs().GetFloat(key);
  if (std::isfinite(v)) return v;
  // A value that is not a number would poison the points and every press after it.
  log().Warn(key + ": stored value is not finite; 0 stands in");
  // The repair is stored as well as returned, because OkButton later adds to the saved points
  // without this check.
  prefs().SetFloat(key, 0.0f);
  return 0;
}

bool RestartUpgradeHandler::ValidId(int id, const char* operation) const {
  if (id >= 0 && id < kUpgrades) return true;
  // A button bound with a wrong number (or a script) must not index past the five upgrades.
  log().Warn(std::string("RestartUpgradeHandler.") + operation + ": no upgrade " +
             std::to_string(id));
  return false;
}

void RestartUpgradeHandler::ShowValue(int id) {
  // The label list comes from the scene and may be shorter than the upgrades or hold nulls; the
  // value itself is kept either way.
  if (id < static_cast<int>(upgr_values_text.size()) && upgr_values_text[id])
    upgr_values_text[id]->SetText(ValueText(id, upgr_values[id]));
}

void RestartUpgradeHandler::ShowAvail() {
  NumberText(ReadNumberStyle(prefs()))
      .General(RoundHalfEven(static_cast<double>(restart_points_avail)))
      .ApplyTo(restart_points_avail_text);
}

void RestartUpgradeHandler::Start() {
  dh = GetComponent<DishesHandler>();
  if (sure_panel) sure_panel->SetActive(false);

  auto& p = prefs();
  if (!p.HasKey(kRestartPoints)) p.SetFloat(kRestartPoints, 0.0f);
  restart_points_all = RoundHalfEven(ReadFinite(kRestartPoints));
  restart_points_avail = restart_points_all;

  // The unspent points are not saved but worked out here: a total of 10 with three steps in one
  // upgrade and two in another leaves 5. Rounding the quotient gives back a whole step count when
  // the stored float is slightly off.
  for (int k = 0; k < kUpgrades; ++k) {
    const std::string key = RestartUpgradeKey(k);
    if (!p.HasKey(key)) p.SetFloat(key, 0.0f);
    upgr_values[k] = ReadFinite(key);
    ShowValue(k);
    // The points spent on an upgrade are the steps bought.
    restart_points_avail -= RoundHalfEven(upgr_values[k] / StepOf(k));
  }
  ShowAvail();
}

void RestartUpgradeHandler::OnPlusButton(int id) {
  if (!ValidId(id, "OnPlusButton")) return;
  // Written as a negated comparison so that a NaN is refused too.
  if (!(restart_points_avail > 0)) return;
  // Compared after rounding, so a value that float error left just under its maximum counts as
  // full. With a maximum of 1, a held 0.999999 rounds to 1 and no further step is sold.
  if (!(RoundHalfEven(static_cast<double>(upgr_values[id]), 2) < upgr_values_max[id])) return;
  upgr_values[id] += StepOf(id);
  prefs().SetFloat(RestartUpgradeKey(id), upgr_values[id]);
  ShowValue(id);
  restart_points_avail -= 1;
  ShowAvail();
  state_.Changed();
}

void RestartUpgradeHandler::OnMinusButton(int id) {
  if (!ValidId(id, "OnMinusButton")) return;
  // The same rounding keeps a tiny remainder above zero from being sold back for a whole point.
  if (!(RoundHalfEven(static_cast<double>(upgr_values[id]), 2) > 0)) return;
  upgr_values[id] -= StepOf(id);
  prefs().SetFloat(RestartUpgradeKey(id), upgr_values[id]);
  ShowValue(id);
  restart_points_avail += 1;
  ShowAvail();
  state_.Changed();
}

// Nothing is stored yet; OkButton works out the same amount again from the dish count when the
// player confirms.
void RestartUpgradeHandler::OnBankraptButton() {
  if (sure_panel) sure_panel->SetActive(true);
  NumberText(ReadNumberStyle(prefs()))
      .General(static_cast<double>(PointsForBankruptcy()))
      .ApplyTo(you_receive_text);
}

void RestartUpgradeHandler::OnRejectButton() {
  if (sure_panel) sure_panel->SetActive(false);
}

void RestartUpgradeHandler::OkButton() {
  // The run as it was, kept apart from the rolling backups so that it outlives ten more.
  if (platform::SaveKeeper* keeper = BackupSchedule::Keeper(*this))
    keeper->BackUp(platform::BackupShelf::kBankruptcyReason);
  auto& p = prefs();
  // Must be taken before the dish count is zeroed below, or the bankruptcy would pay nothing.
  const float points = PointsForBankruptcy();
  // Points add to the earlier total, and the upgrade values are left alone, so steps already
  // bought survive. A total of 10 and a run of 1270 dishes make 23.
  p.SetFloat(kRestartPoints, p.GetFloat(kRestartPoints) + points);
  CountStat(p, kStatBankruptcies);
  restart_points_all = p.GetFloat(kRestartPoints);

  p.SetFloat(kDishesCoocked, 0.0f);
  p.SetFloat(kProdsSmashed, 0.0f);
  p.SetFloat(kProdHp, 10.0f);
  p.SetInt(kProdToShow, 0);
  p.SetFloat(kMoney, 0.0f);
  p.SetInt(kHatLevel, 0);
  p.SetFloat(kHatLevelExp, 0.0f);
  // These four end a running double-production bonus as its own end does.
  p.SetInt(kIsX2BonusActive, 0);
  p.SetInt(kAdProdsMultiplier, 1);
  p.SetInt(kRewardedEnded, 0);
  p.SetFloat(kX2BonusTimer, 60.0f);

  // Looked up again in case Start has not found it; without it the dish counts are cleared in
  // memory only.
  if (!dh) dh = GetComponent<DishesHandler>();
  for (Dish& dish : state_.catalogs._all_dishes) {
    dish.dish_count = 0;
    if (dh) dh->SaveDishesData(dish);
  }
  if (!dh) log().Error("RestartUpgradeHandler: no DishesHandler on its object; dish files kept");
  for (Product& prod : state_.catalogs._all_prods) {
    prod.prod_count = 0;
    ProductsHandler::SaveProdData(files(), prod);
  }

  for (int i = 0; i < kHelperCount; ++i) p.SetInt(HelperLvlKey(i), 0);
  for (int i = 0; i < kWeaponCount; ++i) p.SetInt(WeaponLvlKey(i), 0);
  // The strengths are stored apart from the levels, so clearing the levels alone would leave the
  // old power in place.
  p.SetFloat(kClickStrength, 1.0f);
  p.SetFloat(kHelpersStrength, 0.0f);

  // Comes last, since the new scene starts from the values written above.
  engine().ReloadScene();
}

}  // namespace game
