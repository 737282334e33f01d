// The next goal: one line under the header that says what to do now. ChooseNextGoal is a pure
// function of what the player can see (GoalState), so the choice can be tested as a table of
// states; NextGoalHandler gathers the state from the scene and draws the line.
//
// The order of the choice, first that applies:
//   nothing cooked yet       cook your first dish when the pantry can, else tap the product
//   the order can be filled  fill it (its reward)
//   the order lacks a dish   cook that dish, when the pantry can
//   a dish can be cooked     the one that pays most right now
//   a purchase is affordable the tool or the cook that adds most useful damage a second per coin
//   otherwise                tap the product, with the next unlock and its level when there is one
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/shell/number_notation.h"

namespace game {

enum class GoalKind {
  kTapProduct,
  kCookFirstDish,
  kFillOrder,
  kCookForOrder,
  kCookBestDish,
  kBuyTool,
  kHireCook,
  kNextUnlock,
};

// A purchase the money covers now: its row, its price and the damage it adds (a tool: to every
// tap; a cook: to every hit of the cooks).
struct GoalPurchase {
  int32_t row = -1;
  double price = 0;
  double adds = 0;
};

struct GoalState {
  double dishes_cooked = 0;   // portions cooked since the last bankruptcy
  bool order_ready = false;   // every line of the order is in stock: its ✓ pays
  double order_reward = 0;    // what filling it pays
  int32_t order_dish = -1;    // a dish the order still lacks that the pantry can cook now
  int32_t best_dish = -1;     // the dish the pantry can cook that pays most now
  double best_dish_pay = 0;   // what cooking it pays (the largest amount the pantry covers)
  // What a purchase is worth: damage beyond a product's hit points breaks nothing more.
  double product_hp = 0;      // the hit points of a product that appears now
  double tap_damage = 0;      // what a tap removes
  double cooks_damage = 0;    // what a hit of the cooks removes
  std::vector<GoalPurchase> tools;  // the affordable rows of the shown tools
  std::vector<GoalPurchase> cooks;  // the affordable rows of the shown cooks
  int32_t next_unlock_level = -1;  // the next level that opens something; -1: everything open
};

// The taps a second a player gives, to weigh a tool's tap damage against the cooks' hits (one
// every 0.75 s).
inline constexpr double kGoalTapsPerSecond = 3;
inline constexpr double kGoalCooksHitSeconds = 0.75;

// The damage a second that `p` adds and that breaks products sooner: what lies beyond the
// product's hit points counts for nothing.
double UsefulDamagePerSecond(const GoalState& state, const GoalPurchase& p, bool tool);

struct NextGoal {
  GoalKind kind = GoalKind::kTapProduct;
  int32_t subject = -1;  // the dish, tool or cook named; -1 none
  double amount = 0;     // the coins it pays, or the unlock's level
  bool operator==(const NextGoal&) const = default;
};

NextGoal ChooseNextGoal(const GoalState& state);

// The names the line needs, in the player's language.
struct GoalNames {
  std::vector<std::string> dishes;
  std::vector<std::string> tools;
  std::vector<std::string> cooks;
  std::string unlocks;  // what the next unlock level opens ("Tomato, Pasta")
};

// The line in the player's language ("Cook Pasta for the order").
NumberText GoalText(const NextGoal& goal, const GoalNames& names, NumberStyle style);

}  // namespace game
