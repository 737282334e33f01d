/*
 * Plays a game session frame by frame with a bot and turns the run into two CSV tables and a JSON
 * summary. RunSimulation opens a session on an empty save directory and hands it to Run, whose
 * Play loop mixes taps, frames and looks with closed stretches until the game time is used up. One
 * frame counter, t_, stamps rows, events and hourly buckets; some methods move it briefly to book
 * something at another time and must put it back. Rows and events collect in memory and are
 * written after Play returns, so a run that throws writes no reports.
 */
#include "app/simulation.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_session.h"
#include "app/stall_finder.h"
#include "game/data/dishes_handler.h"
#include "game/data/keys.h"
#include "game/data/products_handler.h"
#include "game/data/stats_saver.h"
#include "platform/text/number_format.h"

namespace app {

namespace {

// Game time is counted in whole frames, so minute and hour boundaries compare exactly: a minute is
// 3600 frames, an hour 216000.
constexpr int64_t kFps = 60;
constexpr int64_t kMinute = 60 * kFps;  // frames
constexpr int64_t kHour = 60 * kMinute;
// The moment the simulated player first opens the game, so that a seed replays exactly.
constexpr int64_t kStartUnixSeconds = 1767268800;  // 2026-01-01 12:00:00 UTC

std::string F(float v) { return platform::FormatGeneral(v); }
std::string D(double v) { return platform::FormatGeneral(v); }

// Makes one CSV field of free text: an inner quote is doubled, so a"b becomes "a""b", and a comma
// in a name does not split the column.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

// What the series records, read from the saved keys and the catalogs in memory.
struct Snapshot {
  float money = 0, hat_exp = 0, tap = 0, helpers = 0, prod_hp = 0, dishes = 0, dishes_run = 0,
        restart_points = 0;
  // orders_level starts at 1, so the orders completed are orders_level - 1, which is what the
  // reports show.
  int32_t hat = 0, orders_level = 0;
  double pantry = 0, dish_stock = 0;
};

// Mixes two sources, the saved keys and the item counts in memory, so both arguments must come
// from the same session; after a relaunch they have to be fetched from it again.
Snapshot Read(platform::PreferencesStore& prefs, const game::KitchenCatalogs& catalogs) {
  Snapshot s;
  s.money = prefs.GetFloat(game::kMoney);
  s.hat = prefs.GetInt(game::kHatLevel);
  s.hat_exp = prefs.GetFloat(game::kHatLevelExp);
  s.tap = prefs.GetFloat(game::kClickStrength);
  s.helpers = prefs.GetFloat(game::kHelpersStrength);
  s.prod_hp = prefs.GetFloat(game::kProdHp);
  s.dishes = prefs.GetFloat(game::kDishesCoockedFixed);
  s.dishes_run = prefs.GetFloat(game::kDishesCoocked);
  s.orders_level = prefs.GetInt(game::kCoockingLevel);
  s.restart_points = prefs.GetFloat(game::kRestartPoints);
  for (const auto& p : catalogs._all_prods) s.pantry += p.prod_count;
  for (const auto& d : catalogs._all_dishes) s.dish_stock += d.dish_count;
  return s;
}

// Earnings of one game hour, online and offline.
struct HourBucket {
  double online_seconds = 0, offline_seconds = 0;
  double online_income = 0, offline_income = 0;
  double online_drops = 0, offline_drops = 0;
};

// The bot reaches the engine and the state through this PlayTable. Frames the bot asks for go
// through Step like those of the main loop, so they advance the same clock and are counted in the
// same buckets.
class Run final : public PlayTable {
 public:
  // The order of the members matters: bot_ takes the preferences from session_ (the parameter is
  // empty once moved), and buckets_ is sized from total_. The hours are rounded up with one bucket
  // to spare: 1.5 hours are 324000 frames, which gives 2 + 1 = 3 buckets.
  Run(const SimulateConfig& config, std::unique_ptr<GameSession> session)
      : config_(config),
        session_(std::move(session)),
        bot_(config.strategy, *this, session_->prefs(), config.bankrupt_at, config.may_buy),
        total_(static_cast<int64_t>(std::llround(config.hours * 3600)) * kFps),
        buckets_(static_cast<std::size_t>((total_ + kHour - 1) / kHour) + 1) {}

  platform::Engine& engine() override { return session_->engine(); }
  game::KitchenState& state() override { return session_->state(); }
  void Frames(int n) override {
    for (int i = 0; i < n; ++i) Step();
  }

  SimulateOutcome Play(const std::function<void(double, double)>& progress);
  bool Write(std::string* error);

 private:
  double Seconds() const { return static_cast<double>(t_) / kFps; }
  // The hour that what happens now counts for: the hour a closed stretch began in, for what
  // that stretch brought.
  HourBucket& Bucket() {
    const int64_t t = away_from_ >= 0 ? away_from_ : t_;
    // The clamp keeps the index valid when t_ runs past total_, as it does by one frame after a
    // closed stretch that ends the run.
    return buckets_[std::min<std::size_t>(static_cast<std::size_t>(t / kHour), buckets_.size() - 1)];
  }
  void Step();
  // The rows of the minutes that have ended by now, with the state as it is now.
  void Rows(bool online);
  void Look(bool harvest);
  void Poll(bool offline);
  void Away(int64_t frames);
  void Event(const std::string& kind, const std::string& id, const std::string& level,
             const std::string& amount, const std::string& before, const std::string& after,
             const std::string& detail);
  void SeriesRow(const Snapshot& s, bool online);
  void Unlocks(int32_t level);
  // Drops collected since the start, a total that cooking must not lower: with 10 in the pantry
  // and 4 then used, 6 + 4 is still 10. What a bankruptcy takes is kept in lost_ for the same
  // reason.
  double Drops(const Snapshot& s) const { return s.pantry + used_ + lost_; }

  SimulateConfig config_;
  std::unique_ptr<GameSession> session_;
  BalanceBot bot_;
  int64_t t_ = 0;  // game time in frames
  int64_t total_;
  std::vector<HourBucket> buckets_;
  StallFinder stalls_;
  std::ostringstream series_, events_;
  // The levels up to which level-ups and orders have been reported; Poll moves both on.
  int32_t last_hat_ = 0, last_orders_ = 1;
  double used_ = 0, lost_ = 0, last_drops_ = 0;
  double income_online_ = 0, income_offline_ = 0;
  int bankruptcies_ = 0, purchases_ = 0, orders_ = 0, run_ = 1;
  // Counts frames really played, whereas t_ also jumps over the closed stretches.
  int64_t frames_ = 0;
  int64_t next_row_ = 0;  // the minute of the next series row
  int64_t away_from_ = -1;  // while the reopening is booked: when the closed stretch began  // frames played, across every relaunch
  // Filled with emplace, so a level reached again after a bankruptcy keeps its first time; the two
  // maps below work the same way.
  std::map<int32_t, double> first_level_;
  std::map<int, double> first_product_, first_dish_;
};

// Stamps the row with t_, so a caller that reports a past moment has to set t_ first. The columns
// are shared by all kinds, and a kind leaves empty what it has no value for.
void Run::Event(const std::string& kind, const std::string& id, const std::string& level,
                const std::string& amount, const std::string& before, const std::string& after,
                const std::string& detail) {
  events_ << D(Seconds()) << ',' << kind << ',' << id << ',' << level << ',' << amount << ','
          << before << ',' << after << ',' << Quoted(detail) << '\n';
}

void Run::SeriesRow(const Snapshot& s, bool online) {
  series_ << t_ / kMinute << ',' << (online ? 1 : 0) << ',' << F(s.money) << ',' << s.hat << ','
          << F(s.hat_exp) << ',' << F(s.tap) << ',' << F(s.helpers) << ',' << F(s.prod_hp) << ','
          << D(Drops(s)) << ',' << D(s.pantry) << ',' << F(s.dishes) << ',' << D(s.dish_stock) << ','
          << s.orders_level - 1 << ',' << F(s.restart_points) << ',' << bankruptcies_ << ','
          << D(income_online_) << ',' << D(income_offline_) << '\n';
}

// The clock moves before the bucket is chosen, so the frame that ends exactly on an hour counts
// for the next hour, except while away_from_ is set.
void Run::Step() {
  session_->RunFrame(1.0f / kFps);
  ++t_;
  ++frames_;
  Bucket().online_seconds += 1.0 / kFps;
}

void Run::Rows(bool online) {
  // No checkpoint here: with a commit every ten game minutes the store's own passive
  // checkpoints keep its log to a few megabytes, and a full one would make the run wait for
  // the disk's syncs.
  while (next_row_ * kMinute <= std::min(t_, total_)) {
    // SeriesRow takes the minute from t_, so t_ stands on the row's minute while it is written.
    const int64_t keep = t_;
    t_ = next_row_ * kMinute;
    SeriesRow(Read(session_->prefs(), session_->state().catalogs), online);
    t_ = keep;
    ++next_row_;
  }
}

// Reports what opens at exactly this level, so it has to be called for each level in turn; a jump
// from 3 to 5 needs a call for 4 as well. Unlocks repeated after a bankruptcy are logged again and
// count as progress.
void Run::Unlocks(int32_t level) {
  const auto& product_levels = game::ProductsHandler::Levels();
  const auto& product_names = game::ProductsHandler::NamesEn();
  for (std::size_t p = 0; p < product_levels.size(); ++p) {
    if (product_levels[p] != level) continue;
    Event("unlock_product", std::to_string(p), std::to_string(level), "", "", "",
          p < product_names.size() ? product_names[p] : "");
    first_product_.emplace(static_cast<int>(p), Seconds());
    stalls_.Progress(Seconds());
  }
  const auto& dishes = game::DishesHandler::Table();
  for (std::size_t d = 0; d < dishes.size(); ++d) {
    if (dishes[d].level != level) continue;
    Event("unlock_dish", std::to_string(d), std::to_string(level), "", "", "", dishes[d].name_en);
    first_dish_.emplace(static_cast<int>(d), Seconds());
    stalls_.Progress(Seconds());
  }
}

// Compares the present state with the last one seen and books the difference. used_ and lost_ must
// be up to date first, or drops that were cooked or lost would be subtracted from the hour's
// bucket.
void Run::Poll(bool offline) {
  const Snapshot s = Read(session_->prefs(), session_->state().catalogs);
  // Several levels gained since the last poll get one event each, all with the time, experience
  // and money of this poll.
  for (int32_t l = last_hat_ + 1; l <= s.hat; ++l) {
    Event("level_up", "", std::to_string(l), F(s.hat_exp), "", F(s.money), "run " + std::to_string(run_));
    first_level_.emplace(l, Seconds());
    stalls_.Progress(Seconds());
    Unlocks(l);
  }
  last_hat_ = s.hat;
  last_orders_ = s.orders_level;
  const double drops = Drops(s);
  (offline ? Bucket().offline_drops : Bucket().online_drops) += drops - last_drops_;
  last_drops_ = drops;
}

// Lets the bot act, then books what it did. With harvest set, the income and drops count as
// offline, because they come from a closed stretch.
void Run::Look(bool harvest) {
  LookResult r = bot_.Look();
  used_ += r.pantry_used;
  const double income = r.cooking_income + r.order_income;
  (harvest ? income_offline_ : income_online_) += income;
  (harvest ? Bucket().offline_income : Bucket().online_income) += income;
  for (const Purchase& p : r.purchases) {
    ++purchases_;
    Event("purchase", std::to_string(p.row), std::to_string(p.level), F(static_cast<float>(p.price)),
          F(static_cast<float>(p.money_before)), F(static_cast<float>(p.money_after)),
          std::string(p.weapon ? "tool " : "cook ") + p.name);
    stalls_.Progress(Seconds());
  }
  const int32_t orders_level = session_->prefs().GetInt(game::kCoockingLevel);
  for (int32_t l = last_orders_ + 1; l <= orders_level; ++l) {
    ++orders_;
    // The look returns one sum for its orders, so when several were completed the last event
    // carries it and the others leave the amount empty.
    Event("order", "", std::to_string(l), l == orders_level ? D(r.order_income) : "", "", "", "");
  }
  if (r.bankrupt) {
    ++bankruptcies_;
    lost_ += r.pantry_lost;
    Event("bankruptcy", "", std::to_string(last_hat_), F(static_cast<float>(r.bankrupt_points)), "",
          "", "run " + std::to_string(run_) + " ends");
    ++run_;
    // Must come before the Poll below, so that the new run's levels are reported again from 1.
    last_hat_ = 0;
  }
  Poll(harvest);
  // Comes after the purchases and the poll, so progress made in this look has already ended the
  // old stretch when the bot's wish is noted.
  stalls_.Waiting(Seconds(), bot_.waiting_for());
}

// Skips a closed stretch of the given length. The order matters: rows of the old state, relaunch,
// offline drops, then the first frame and the bot's first look.
void Run::Away(int64_t frames) {
  const Snapshot before = Read(session_->prefs(), session_->state().catalogs);
  // The minutes while the game is closed: the saved state stands still.
  {
    const int64_t keep = t_;
    // Stops one frame short, because the minute at the stretch's end belongs to the reopened game.
    // Closed from minute 10 to 60, this writes rows 11 to 59 as offline, and the last line of this
    // method writes row 60 as online.
    t_ = t_ + frames - 1;
    Rows(false);
    t_ = keep;
  }
  // Splits the stretch at hour boundaries, so each hour's bucket gets its own share of the closed
  // time.
  for (int64_t f = t_; f < t_ + frames;) {
    const int64_t next = std::min(t_ + frames, (f / kHour + 1) * kHour);
    buckets_[std::min<std::size_t>(static_cast<std::size_t>(f / kHour), buckets_.size() - 1)]
        .offline_seconds += static_cast<double>(next - f) / kFps;
    f = next;
  }
  std::string error;
  const double seconds = static_cast<double>(frames) / kFps;
  t_ += frames;
  // Ends the run: RunSimulation catches this and returns the message as the error.
  if (!session_->Relaunch(seconds, &error)) throw std::runtime_error(error);
  // The bot must read the relaunched session's preferences before it looks again.
  bot_.set_prefs(session_->prefs());
  const Snapshot after = Read(session_->prefs(), session_->state().catalogs);
  // Taken before the next frame and look, which can change the pantry.
  const double grant = after.pantry - before.pantry;
  const double income_before = income_offline_;
  // t_ is already at the reopening, so this makes Bucket choose the hour in which the stretch
  // began. Without it, a stretch ending on the hour would be credited to the following one.
  away_from_ = t_ - frames;
  Poll(true);  // the drops the helpers collected while the game was closed
  Step();      // the first frame: the screen as the player first sees it
  Look(true);  // what the player makes of them at once
  away_from_ = -1;
  // For this kind, amount holds the closed seconds and the money_after column the income made from
  // the stretch.
  Event("offline", "", "", D(seconds), "", D(income_offline_ - income_before),
        "drops " + D(grant));
  Rows(true);
}

SimulateOutcome Run::Play(const std::function<void(double, double)>& progress) {
  SimulateOutcome outcome;
  const Strategy& s = bot_.strategy();
  const int64_t online = static_cast<int64_t>(s.online_seconds_per_hour) * kFps;
  // At least 1, since it is the divisor of the look test below.
  const int64_t look = std::max<int64_t>(1, s.look_every_frames);
  int64_t shown_minute = 0;
  // Poll reports levels from 1 upwards, so what is open at level 0 is reported here. The first
  // poll sets the starting levels and drops, and Rows then writes minute 0.
  Unlocks(0);
  Poll(false);
  Rows(true);
  while (t_ < total_) {
    // A strategy online for a full hour never closes the game. With 600 seconds online, the game
    // closes at frame 36000 of the hour and stays closed for 180000 frames, or until the run ends
    // if that comes sooner.
    if (online < kHour && t_ % kHour >= online) {
      Away(std::min(total_, (t_ / kHour + 1) * kHour) - t_);
      continue;
    }
    if (bot_.TapDue(t_)) bot_.Tap();
    Step();
    if (t_ % look == 0) Look(false);
    Rows(true);
    // Reports when the minute has changed; a closed stretch skips this, so its minutes show up
    // after the next frame of the loop.
    if (progress && t_ / kMinute != shown_minute) {
      shown_minute = t_ / kMinute;
      progress(Seconds(), static_cast<double>(total_) / kFps);
    }
  }
  // Closes a stretch still open at the end; the list is complete only after this.
  stalls_.Finish(Seconds());
  for (const Stall& st : stalls_.stalls()) {
    const int64_t keep = t_;
    // Stalls are logged after the run but stamped with their start, so events.csv is not in time
    // order throughout: a stall from second 5400 follows the run's last event.
    t_ = static_cast<int64_t>(std::llround(st.from * kFps));
    Event("stall", "", "", D(st.to - st.from), "", "", st.waiting_for);
    t_ = keep;
  }
  outcome.ok = true;
  outcome.frames = frames_;
  outcome.stalls = static_cast<int>(stalls_.stalls().size());
  return outcome;
}

bool Run::Write(std::string* error) {
  using nlohmann::ordered_json;
  const Snapshot end = Read(session_->prefs(), session_->state().catalogs);
  ordered_json summary;
  summary["strategy"] = config_.strategy.name;
  summary["hours"] = config_.hours;
  summary["seed"] = config_.seed;
  summary["bankrupt_at"] = config_.bankrupt_at;
  summary["may_buy"] = config_.may_buy;
  ordered_json levels = ordered_json::object();
  // The map is sorted by number and ordered_json keeps the order of insertion, so level 2 comes
  // before level 10, although the keys are text.
  for (const auto& [l, t] : first_level_) levels[std::to_string(l)] = t;
  summary["seconds_to_level"] = levels;
  const auto& product_names = game::ProductsHandler::NamesEn();
  ordered_json products = ordered_json::array();
  for (const auto& [p, t] : first_product_)
    products.push_back({{"id", p}, {"name", product_names[static_cast<std::size_t>(p)]}, {"seconds", t}});
  summary["seconds_to_product_unlock"] = products;
  ordered_json dishes = ordered_json::array();
  for (const auto& [d, t] : first_dish_)
    dishes.push_back({{"id", d}, {"name", game::DishesHandler::Table()[static_cast<std::size_t>(d)].name_en},
                      {"seconds", t}});
  summary["seconds_to_dish_unlock"] = dishes;
  // Earning rates in the hour that ends at a few points of the run.
  ordered_json rates = ordered_json::array();
  for (int h : {1, 2, 5, 10, 20, 50, 100}) {
    // Keeps to hours the run has completed: 7.5 hours give entries for 1, 2 and 5. Hour h is
    // bucket h - 1.
    if (static_cast<int64_t>(h) * kHour > total_) break;
    const HourBucket& b = buckets_[static_cast<std::size_t>(h - 1)];
    auto per_hour = [](double amount, double seconds) -> ordered_json {
      // An hour without such time has no rate, so it becomes JSON null, not a division by zero.
      // Otherwise 50 earned in 600 seconds gives 300 an hour.
      if (seconds <= 0) return nullptr;
      return amount / seconds * 3600;
    };
    rates.push_back({{"hour", h},
                     {"online_seconds", b.online_seconds},
                     {"offline_seconds", b.offline_seconds},
                     {"online_money_per_hour", per_hour(b.online_income, b.online_seconds)},
                     {"offline_money_per_hour", per_hour(b.offline_income, b.offline_seconds)},
                     {"online_drops_per_hour", per_hour(b.online_drops, b.online_seconds)},
                     {"offline_drops_per_hour", per_hour(b.offline_drops, b.offline_seconds)}});
  }
  summary["earnings"] = rates;
  ordered_json stalls = ordered_json::array();
  for (const Stall& st : stalls_.stalls())
    stalls.push_back({{"from_seconds", st.from}, {"to_seconds", st.to}, {"waiting_for", st.waiting_for}});
  summary["stalls"] = stalls;
  summary["end"] = {{"money", end.money},           {"hat_level", end.hat},
                    {"tap_strength", end.tap},      {"helper_strength", end.helpers},
                    {"dishes", end.dishes},         {"orders", end.orders_level - 1},
                    {"restart_points", end.restart_points}, {"bankruptcies", bankruptcies_},
                    {"purchases", purchases_},      {"income_online", income_online_},
                    {"income_offline", income_offline_}};
  summary["frames"] = frames_;

  auto write = [&](const char* name, const std::string& text) {
    std::ofstream out(config_.out / name, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails late, as on a full disk, is seen by the
    // test below.
    out.close();
    if (!out) {
      if (error) *error = "cannot write " + (config_.out / name).string();
      return false;
    }
    return true;
  };
  const std::string series_head =
      "minute,online,money,hat_level,hat_exp,tap_strength,helper_strength,product_hp,drops,"
      "pantry,dishes,dish_stock,orders,restart_points,bankruptcies,income_online,income_offline\n";
  const std::string events_head = "time_s,kind,id,level,amount,money_before,money_after,detail\n";
  // Stops at the first file that fails, so the error names that one; files written before it stay.
  return write("series.csv", series_head + series_.str()) &&
         write("events.csv", events_head + events_.str()) &&
         write("summary.json", summary.dump(2) + "\n");
}

}  // namespace

SimulateOutcome RunSimulation(const SimulateConfig& config,
                              const std::function<void(double, double)>& progress) {
  SimulateOutcome outcome;
  std::error_code ec;
  const std::filesystem::path save = config.out / "save";
  std::filesystem::create_directories(config.out, ec);
  // An existing but empty save directory is accepted; one with anything in it is refused, so the
  // run never continues or overwrites an earlier save.
  if (std::filesystem::exists(save) && !std::filesystem::is_empty(save, ec)) {
    outcome.error = save.string() + " already holds a save; give --out a new directory";
    return outcome;
  }
  SessionConfig session_config;
  session_config.data_dir = save;
  session_config.seed = config.seed;
  session_config.ads = AdMode::Disabled;
  session_config.log_level = platform::LogLevel::Error;
  session_config.frames_per_commit = config.frames_per_commit;
  session_config.effects = config.effects;
  session_config.fake_clock_start =
      platform::LocalTime{std::chrono::sys_seconds(std::chrono::seconds(kStartUnixSeconds)), 0};
  auto session = GameSession::Open(session_config, &outcome.error);
  if (!session) return outcome;
  session->Boot();
  try {
    // Run takes over the session and lives inside the try block, so the session is destroyed
    // before the outcome is returned, also when Play throws.
    Run run(config, std::move(session));
    outcome = run.Play(progress);
    // Play has already set ok, so a failed write has to take it back.
    if (!run.Write(&outcome.error)) outcome.ok = false;
  } catch (const std::exception& e) {
    outcome.ok = false;
    outcome.error = e.what();
  }
  return outcome;
}

}  // namespace app
