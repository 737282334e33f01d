// BalanceBot: the players of `tapkitchen simulate`. Each strategy taps at its own pace and, when
// it looks at the game (every second or every minute), cooks, fills the order, buys and goes
// bankrupt by its own rule, always through the buttons (PlayMoves). It reads the game as a
// player reads the screens: the money, the prices and levels of the rows that are shown, the
// pantry, the order; the prices and damages come from the game's own formulas.
//
//   idle     taps nothing, only hires cooks and cooks, once a minute
//   casual   3 taps a second for 10 minutes an hour, then the game is closed for 50;
//            once a minute it cooks, fills the order and buys the cheapest row
//   active   8 taps a second all the time, otherwise like casual
//   greedy   8 taps a second; every second it cooks what the order needs, else the dish that
//            pays best, fills the order, buys the row that adds the most damage a second per
//            coin (waiting for it when it cannot pay yet) and goes bankrupt once the points it
//            would get reach a threshold
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/play_moves.h"

namespace platform { class PreferencesStore; }

namespace app {

struct Strategy {
  std::string name;
  int taps_per_second = 0;
  int online_seconds_per_hour = 3600;  // less: the game is closed for the rest of each hour
  int look_every_frames = 3600;        // how often the bot looks at the shop and the kitchen
  bool buys_weapons = true;
  bool fills_orders = true;
  bool greedy = false;                 // best damage per coin (else the cheapest row)
};

// The four strategies by name; nullopt for another name.
std::optional<Strategy> StrategyNamed(std::string_view name);
// "idle, casual, active, greedy"
std::string StrategyNames();

// What one look at the game did, for the record.
struct Purchase {
  bool weapon = true;
  int row = 0;
  int level = 0;          // the level bought
  double price = 0;
  double money_before = 0;
  double money_after = 0;
  std::string name;
};

struct LookResult {
  std::vector<Purchase> purchases;
  double cooking_income = 0;   // money the cooking paid
  double order_income = 0;     // money the orders paid
  double pantry_used = 0;      // units the cooking took out of the pantry
  bool bankrupt = false;
  double bankrupt_points = 0;
  double pantry_lost = 0;      // units the bankruptcy took
};

class BalanceBot {
 public:
  // `bankrupt_at`: points that make the greedy bot go bankrupt, 0 never. `may_buy` false: the
  // bot never buys (the stall finder's test).
  BalanceBot(Strategy strategy, PlayTable& table, platform::PreferencesStore& prefs,
             double bankrupt_at, bool may_buy);

  const Strategy& strategy() const { return strategy_; }
  // Whether the bot taps before the frame that starts at `frame` (1/60 s units of game time).
  bool TapDue(int64_t frame) const;
  void Tap() { moves_.TapProduct(); }
  // One look: bankruptcy when due, cooking, the order, purchases.
  LookResult Look();
  // What the bot is waiting for since its last look ("money: 450 for Cook lvl 2 (has 120)").
  const std::string& waiting_for() const { return waiting_for_; }

  void set_prefs(platform::PreferencesStore& prefs) { prefs_ = &prefs; }

 private:
  struct Row {
    bool weapon;
    int index;
    double price;
    double gain;  // damage a second added
    std::string name;
    int level;
  };
  double Money() const;
  void Cook(LookResult& result);
  void FillOrder(LookResult& result);
  void Buy(LookResult& result);
  void GoBankrupt(LookResult& result);
  void SpendRestartPoints();
  std::vector<Row> ShownRows() const;
  double PantryUnits() const;

  Strategy strategy_;
  PlayTable& table_;
  platform::PreferencesStore* prefs_;
  PlayMoves moves_;
  double bankrupt_at_;
  bool may_buy_;
  std::string waiting_for_;
};

}  // namespace app
