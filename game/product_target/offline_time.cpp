// The product target's side of a pause: "LastSession" and the helpers' work while the game was
// closed, paid on the next start.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "game/data/keys.h"
#include "game/data/products_handler.h"
#include "game/data/stats_saver.h"
#include "game/product_target/combat_stats.h"
#include "game/product_target/offline_grant.h"
#include "game/product_target/test_click_on_object_script.h"
#include "game/shell/away_text.h"
#include "game/shell/number_notation.h"
#include "game/shell/statistics.h"
#include "platform/engine/game_object.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"
#include "platform/random/random.h"
#include "platform/storage/data_directory.h"
#include "platform/text/number_format.h"
#include "platform/time/clock.h"
#include "platform/ui/text.h"

namespace game {

namespace {

// The longest absence one start pays: three hours, plus a minute per level of the offline
// upgrade (at most 180).
double OfflineCapSeconds(const platform::PreferencesStore& p) {
  return static_cast<double>(p.GetFloat(RestartUpgradeKey(4))) * 60 + 10800;
}

// The same cap as a bound on how far ahead of the clock the latest moment seen may stand; a
// damaged upgrade level counts as none.
std::chrono::seconds AheadBound(const platform::PreferencesStore& p) {
  const double cap = OfflineCapSeconds(p);
  return std::chrono::seconds(static_cast<int64_t>(cap >= 10800 && cap <= 21600 ? cap : 10800));
}

// The latest moment seen, held at most one cap ahead of `now`. A clock that was ahead (or an
// imported save from such a clock) has left a moment in the future; once the clock is right
// again, the time up to that moment would pay nothing, for years if the clock was years ahead.
// Held here, it costs at most one cap of earnings, and absences pay again once the clock has
// run one cap past the moment it was put right.
platform::LocalTime Bounded(const platform::LocalTime& seen, const platform::LocalTime& now,
                            const platform::PreferencesStore& p) {
  const auto bound = now.utc + AheadBound(p);
  if (seen.utc <= bound) return seen;
  return platform::LocalTime{bound, now.utc_offset_seconds};
}

}  // namespace

double TestClickOnObjectScript::OfflineCount(float helpers_strength, float hit_timer,
                                             int32_t seconds, float hp) {
  float work = helpers_strength * hit_timer * static_cast<float>(seconds);
  double divisor = hp > 0 ? static_cast<double>(hp) : 1.0;
  return platform::RoundHalfEven(static_cast<double>(work) / divisor);
}

std::optional<platform::LocalTime> TestClickOnObjectScript::PaidUntil() {
  auto& p = prefs();
  if (!p.HasKey(kLastSession)) return std::nullopt;
  std::string stored = p.GetString(kLastSession);
  std::optional<platform::LocalTime> last = platform::ParseLocalTime(stored);
  if (!last) {
    log().Warn("LastSession: \"" + stored + "\" is not a date and time; no offline earnings");
    return std::nullopt;
  }
  // Time before the latest moment already seen has been played or paid: a clock turned forward
  // and then back again must not pay it a second time.
  if (p.HasKey(kLatestSeenTime)) {
    std::string seen_text = p.GetString(kLatestSeenTime);
    std::optional<platform::LocalTime> seen = platform::ParseLocalTime(seen_text);
    if (!seen)
      log().Warn("LatestSeenTime: \"" + seen_text + "\" is not a date and time; LastSession alone counts");
    else if (seen->utc > last->utc)
      return Bounded(*seen, clock().Now(), p);
  }
  return last;
}

void TestClickOnObjectScript::OfflineTime() {
  if (prods_offline_text) prods_offline_text->SetText("");
  auto& p = prefs();
  std::optional<platform::LocalTime> from = PaidUntil();
  if (!from) {
    WriteLastSession();
    return;
  }
  // Instants, not local times: a change of time zone or daylight saving pays what really passed,
  // and a clock set back gives a negative count, which pays nothing.
  double elapsed = clock().Now().SecondsSince(*from);
  double cap = OfflineCapSeconds(p);
  int32_t seconds = platform::SaturateToInt32(elapsed > cap ? cap : elapsed);
  // Strong helpers against a weak product would otherwise destroy several products a hit, and
  // closing the game would pay more than playing it.
  double count =
      std::min(OfflineCount(p.GetFloat(kHelpersStrength), helpers_hit_timer, seconds, product_hp),
               HelperHitsWithin(seconds, kHelpersHitInterval));
  // Paid: the next start counts from here.
  WriteLastSession();
  if (!(count > 0) || possible_prod_ids.empty()) return;
  count = std::min(count, kMaxOfflineDrops);

  if (offline_panel) offline_panel->SetActive(true);
  if (away_text)
    away_text->SetText(AwayText(platform::SaturateToInt64(elapsed), seconds, p.GetString(kLang) == "en"));
  std::vector<OfflineShare> shares =
      SplitOfflineDrops(static_cast<uint64_t>(count), possible_prod_ids,
                        DoubleDropProbability(state_.run.prod_x2_chance),
                        random().engine());
  // At least one unit a drop, as with a live drop (a damaged store may hold zero or less).
  double per_drop = std::max<int32_t>(1, p.GetInt(kAdProdsMultiplier));
  std::vector<uint64_t> tally(state_.catalogs._all_prods.size(), 0);
  double received = 0;
  for (const OfflineShare& s : shares) {
    if (s.drops == 0 || s.prod_id < 0 ||
        static_cast<std::size_t>(s.prod_id) >= state_.catalogs._all_prods.size())
      continue;
    tally[s.prod_id] += s.drops;
    Product& prod = state_.catalogs._all_prods[s.prod_id];
    const double units = per_drop * (static_cast<double>(s.drops) + static_cast<double>(s.doubled));
    prod.prod_count += units;
    ProductsHandler::SaveProdData(files(), prod);
    received += units;
  }
  SumStat(p, kStatOfflineUnits, received);
  state_.Changed();
  NumberText text(ReadNumberStyle(p));
  for (std::size_t id = 0; id < tally.size(); ++id) {
    if (tally[id] < 1) continue;
    if (id < state_.catalogs.prods_names.size()) text.Words(state_.catalogs.prods_names[id]);
    text.Words(" (")
        .Number(static_cast<double>(tally[id]), std::to_string(tally[id]))
        .Words("), ");
  }
  text.ApplyTo(prods_offline_text);
}

void TestClickOnObjectScript::ClosePanel() {
  if (offline_panel) offline_panel->SetActive(false);
}

void TestClickOnObjectScript::WriteLastSession() {
  auto& p = prefs();
  const platform::LocalTime now = clock().Now();
  const std::string text = platform::FormatLocalTime(now);
  p.SetString(kLastSession, text);
  std::optional<platform::LocalTime> seen;
  if (p.TypeOf(kLatestSeenTime) == platform::PrefType::Text)
    seen = platform::ParseLocalTime(p.GetString(kLatestSeenTime));
  // Never backwards: a clock set back leaves the latest moment where it was, though never more
  // than one cap ahead of the clock.
  if (!seen || now.utc > seen->utc)
    p.SetString(kLatestSeenTime, text);
  else if (const platform::LocalTime bounded = Bounded(*seen, now, p); bounded.utc != seen->utc)
    p.SetString(kLatestSeenTime, platform::FormatLocalTime(bounded));
}

void TestClickOnObjectScript::OnApplicationPause(bool paused) {
  if (paused) WriteLastSession();
}

}  // namespace game
