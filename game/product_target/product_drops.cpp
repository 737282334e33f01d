// The product target's hit points for a new product and the drop it credits to the pantry.
#include <algorithm>
#include <string>

#include "game/data/keys.h"
#include "game/data/products_handler.h"
#include "game/data/stats_saver.h"
#include "game/product_target/combat_stats.h"
#include "game/product_target/test_click_on_object_script.h"
#include "game/shell/statistics.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"
#include "platform/random/random.h"
#include "platform/storage/data_directory.h"
#include "platform/text/number_format.h"

namespace game {

namespace {

// Hit point tiers of a new product: a tier applies when the dishes cooked in the run exceed its
// dish threshold or the products destroyed exceed its product threshold; the highest decides.
struct HpTier {
  float dishes;
  float products;
  float factor;
};
constexpr HpTier kHpTiers[] = {
    {100.0f, 500.0f, 2.5f},
    {1000.0f, 5000.0f, 9.0f},
    {10000.0f, 50000.0f, 25.0f},
    {100000.0f, 500000.0f, 95.0f},
    {1000000.0f, 5000000.0f, 250.0f},
    {10000000.0f, 50000000.0f, 1000.0f},
    {100000000.0f, 500000000.0f, 5000.0f},
    {1000000000.0f, 5000000000.0f, 25000.0f},
    {10000000000.0f, 50000000000.0f, 100000.0f},
    {100000000000.0f, 500000000000.0f, 750000.0f},
    {1000000000000.0f, 5000000000000.0f, 10000000.0f},
};

}  // namespace
float TestClickOnObjectScript::NewProductHp() const {
  const auto& p = prefs();
  float d = p.GetFloat(kDishesCoocked);
  float prods = prods_smashed;
  float l3 = p.GetFloat(RestartUpgradeKey(3));
  float f = d * 10.0f;
  float hp = d < 3.0f ? 10.0f : f * 0.5f;
  for (const HpTier& tier : kHpTiers)
    if (d > tier.dishes || prods > tier.products) hp = f * tier.factor;
  return platform::RoundHalfEven((1.0f - l3 / 100.0f) * hp);
}

void TestClickOnObjectScript::SetEnemyHP() {
  auto& p = prefs();
  product_hp = NewProductHp();
  log().Log("Disges = " + platform::FormatGeneral(product_hp));
  p.SetFloat(kProdHp, product_hp);
  product_hp = platform::RoundHalfEven(p.GetFloat(kProdHp));
}

void TestClickOnObjectScript::GetProdParts(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= state_.catalogs._all_prods.size()) return;
  int32_t r = random().Range(0, 100);
  bool doubled = state_.run.prod_x2_chance > static_cast<float>(r);
  // The game writes 1 or 2 here. A damaged store's zero or negative would take units out of the
  // pantry, and a huge one overflowed when doubled.
  const int64_t multiplier = std::max<int32_t>(1, prefs().GetInt(kAdProdsMultiplier));
  const int64_t units = multiplier * (doubled ? 2 : 1);
  Product& prod = state_.catalogs._all_prods[index];
  prod.prod_count += units;
  last_drop_units_ = units;
  ProductsHandler::SaveProdData(files(), prod);
  SumStat(prefs(), kStatDrops, static_cast<double>(units));
}

}  // namespace game
