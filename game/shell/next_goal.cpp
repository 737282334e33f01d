/*
 * Ranks what the player could do next and puts the result into words. ChooseNextGoal goes through
 * the cases in order and returns at the first that applies, weighing purchases with
 * UsefulDamagePerSecond. GoalText then looks up the kind's template and fills in the name and the
 * number. Nothing here reads the scene or keeps state between calls.
 */
#include "game/shell/next_goal.h"

#include <algorithm>
#include <string_view>

namespace game {

double UsefulDamagePerSecond(const GoalState& s, const GoalPurchase& p, bool tool) {
  const double now = tool ? s.tap_damage : s.cooks_damage;
  // Hit points of 0, as when no product was read, count as 1.
  const double hp = s.product_hp > 0 ? s.product_hp : 1;
  // Both sides are capped at the hit points. With hp 10, 8 damage now and 5 added, this is 10 - 8
  // = 2: worth 6 a second for a tool, about 2.67 for a cook.
  const double useful = std::min(now + p.adds, hp) - std::min(now, hp);
  return useful * (tool ? kGoalTapsPerSecond : 1 / kGoalCooksHitSeconds);
}

NextGoal ChooseNextGoal(const GoalState& s) {
  // A dish the order lacks goes before the best paying one, for the first dish too.
  const int32_t cookable = s.order_dish >= 0 ? s.order_dish : s.best_dish;
  if (s.dishes_cooked <= 0) {
    if (cookable >= 0) return {GoalKind::kCookFirstDish, cookable, 0};
    return {GoalKind::kTapProduct, -1, 0};
  }
  if (s.order_ready) return {GoalKind::kFillOrder, -1, s.order_reward};
  if (s.order_dish >= 0) return {GoalKind::kCookForOrder, s.order_dish, 0};
  if (s.best_dish >= 0) return {GoalKind::kCookBestDish, s.best_dish, s.best_dish_pay};
  // The purchase with most useful damage a second per coin; a tie goes to the cook, who also
  // works while the game is closed.
  const GoalPurchase* best = nullptr;
  double best_gain = 0;
  bool best_is_tool = false;
  auto consider = [&](const std::vector<GoalPurchase>& list, bool tool) {
    for (const GoalPurchase& p : list) {
      const double gain = UsefulDamagePerSecond(s, p, tool);
      // Once the damage reaches the hit points no row gains anything, and the choice falls through
      // to the next unlock.
      if (p.row < 0 || p.price <= 0 || gain <= 0) continue;
      // Compares gain per coin without dividing; prices are above 0 here, so the direction holds.
      // A gain of 6 for 100 coins against a best of 4 for 50 gives 300 against 400, and the best
      // stays.
      if (!best || gain * best->price > best_gain * p.price) {
        best = &p;
        best_gain = gain;
        best_is_tool = tool;
      }
    }
  };
  // Cooks must go first: a later row replaces the best only when strictly better, which is what
  // gives them the tie.
  consider(s.cooks, false);
  consider(s.tools, true);
  if (best)
    return {best_is_tool ? GoalKind::kBuyTool : GoalKind::kHireCook, best->row, best->price};
  if (s.next_unlock_level >= 0) return {GoalKind::kNextUnlock, -1, double(s.next_unlock_level)};
  return {GoalKind::kTapProduct, -1, 0};
}

namespace {

// Each kind's line: "{name}" is the dish, tool or cook, "{n}" the number (coins or a level).
struct GoalWords {
  GoalKind kind;
  const char* en;
  const char* ru;
};
// A kind without a row here would leave GoalText with an empty line.
constexpr GoalWords kGoalWords[] = {
    {GoalKind::kTapProduct, "Tap the product to collect ingredients",
     "Нажимайте на продукт, чтобы собрать ингредиенты"},
    {GoalKind::kCookFirstDish, "Cook your first dish: {name}", "Приготовьте первое блюдо: {name}"},
    {GoalKind::kFillOrder, "Fill the order: it pays {n}", "Выполните заказ: награда {n}"},
    {GoalKind::kCookForOrder, "Cook for the order: {name}", "Приготовьте для заказа: {name}"},
    {GoalKind::kCookBestDish, "Cook {name}: it pays most now, {n}",
     "Приготовьте: {name}, выгоднее всего ({n})"},
    {GoalKind::kBuyTool, "Buy a tool: {name}", "Купите утварь: {name}"},
    {GoalKind::kHireCook, "Hire a helper: {name}", "Наймите помощника: {name}"},
    {GoalKind::kNextUnlock, "Tap and cook: level {n} opens {name}",
     "Нажимайте и готовьте: уровень {n} откроет {name}"},
};

// An index outside the list, -1 included, reads "?".
std::string NameOf(const std::vector<std::string>& names, int32_t i) {
  return i >= 0 && static_cast<std::size_t>(i) < names.size() ? names[i] : std::string("?");
}

std::string Replace(std::string_view text, std::string_view from, const std::string& to) {
  std::string out(text);
  if (auto at = out.find(from); at != std::string::npos) out.replace(at, from.size(), to);
  return out;
}

}  // namespace

NumberText GoalText(const NextGoal& goal, const GoalNames& names, NumberStyle style) {
  std::string_view words;
  for (const GoalWords& w : kGoalWords)
    if (w.kind == goal.kind) words = style.russian ? w.ru : w.en;
  std::string name;
  switch (goal.kind) {
    case GoalKind::kCookFirstDish:
    case GoalKind::kCookForOrder:
    case GoalKind::kCookBestDish: name = NameOf(names.dishes, goal.subject); break;
    case GoalKind::kBuyTool: name = NameOf(names.tools, goal.subject); break;
    case GoalKind::kHireCook: name = NameOf(names.cooks, goal.subject); break;
    case GoalKind::kNextUnlock: name = names.unlocks; break;
    case GoalKind::kTapProduct:
    case GoalKind::kFillOrder: break;
  }
  const std::string line = Replace(words, "{name}", name);
  NumberText text(style);
  // The number's place is kept until now so the line can be cut around it: the words before, the
  // number, the words after. The 3 skipped at the end is the length of "{n}".
  const auto at = line.find("{n}");
  if (at == std::string::npos) return text.Words(line);
  text.Words(std::string_view(line).substr(0, at));
  if (goal.kind == GoalKind::kNextUnlock)
    text.Words(std::to_string(static_cast<int64_t>(goal.amount)));
  else
    text.General(goal.amount);
  return text.Words(std::string_view(line).substr(at + 3));
}

}  // namespace game
