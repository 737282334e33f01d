/*
 * Runs the cycle of orders. Start raises set_order, the first Update after it loads the saved
 * order or makes one, and later Updates redraw the lines when a dish's stock has moved. NewOrder
 * closes the cycle: it checks the stock, raises the level, builds and saves the next order and
 * then pays. The steps of building pass their results on through `order` and the needed_dishes
 * fields, so their sequence matters.
 */
#include "game/kitchen/orders_handler.h"

#include <algorithm>
#include <limits>
#include <string>

#include "game/effects/sound_cues.h"
#include "game/data/keys.h"
#include "game/data/record_file.h"
#include "game/data/stats_saver.h"
#include "game/economy/money_handler.h"
#include "game/effects/hit_effects.h"
#include "game/kitchen/order_level_tables.h"
#include "game/shell/number_notation.h"
#include "game/shell/statistics.h"
#include "platform/engine/engine.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"
#include "platform/random/random.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/json_record.h"
#include "platform/text/number_format.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

void OrdersHandler::DescribeFields(platform::SceneFields& f) {
  f.List("orders", orders);
  f.List("orders_pics", orders_pics);
  f.List("orders_names_text", orders_names_text);
  f.List("orders_needed_text", orders_needed_text);
  f.Ref("coocking_level_text", coocking_level_text);
  f.Ref("order_button", order_button);
}

void OrdersHandler::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("NewOrder", [this] { NewOrder(); });
  ops.Add("Order", [this] { Order(); });
  ops.Add("DeleteCoockingLvl", [this] { DeleteCoockingLvl(); });
}

// Leaves the order empty and set_order raised, so CheckOrders refuses to complete anything until
// Update has put an order in place. All lines are hidden here; SetDefaultNumOfOrders shows the
// ones the level uses.
void OrdersHandler::Start() {
  state_.redraw.set_order = true;
  used_ids.clear();
  order = game::Order{};
  GetCoockingLevel();
  tcoo = GetComponent<StatsSaver>();
  mh = GetComponent<MoneyHandler>();
  effects_ = scene().FindComponent<HitEffects>();
  sounds_ = scene().FindComponent<SoundCues>();
  for (auto* line : orders) line->SetActive(false);
}

void OrdersHandler::Update() {
  if (!state_.redraw.set_order) {
    RefreshShownLines();
    return;
  }
  // From level 3 on the order is partly random, so it is read back from its file rather than built
  // anew on each start.
  if (coocking_level > 2) {
    Order();
  } else {
    // Levels 1 and 2 have fixed orders: made anew and saved on every start.
    ClearPrevOrder();
    MakeOrderForLevel();
    SetOrdersTextColor();
    SaveOrderData();
  }
  state_.redraw.set_order = false;
}

// The level must rise before MakeOrderForLevel and IncrMoney, since both read coocking_level:
// filling the order of level 4 builds an order for level 5 and pays 10 * 5 = 50 coins. The stock
// check has to come before ClearPrevOrder, which empties the lists it compares.
void OrdersHandler::NewOrder() {
  if (!CheckOrders()) return;
  ClearPrevOrder();
  IncCoockingLvl();
  MakeOrderForLevel();
  SetOrdersTextColor();
  SaveOrderData();
  IncrMoney();
  if (sounds_) sounds_->Play(Cue::kOrder);
  CountStat(prefs(), kStatOrdersFilled);
  engine().Announce(CompletedText(coocking_level, ReadNumberStyle(prefs())));
}

std::string OrdersHandler::CompletedText(int32_t level, NumberStyle style) {
  const double reward = OrderRewardForLevel(level);
  NumberText out(style);
  out.Words(style.russian ? "Заказ выполнен. Уровень заказов: " : "Order complete. Orders level: ");
  out.Words(std::to_string(level));
  out.Words(style.russian ? ". Награда: " : ". Reward: ");
  out.General(reward);
  return out.text();
}

// Clearing first matters for the fallback: MakeOrderForLevel appends to the lists, so anything
// left in them would end up in the new order.
void OrdersHandler::Order() {
  ClearPrevOrder();
  GetCoockingLevel();
  if (!GetOrderData()) {
    // Without a saved order the empty one would complete at once and pay for nothing: make a
    // new order for this level instead.
    MakeOrderForLevel();
    SetOrdersTextColor();
    SaveOrderData();
    return;
  }
  SetNumOfOrders();
  GetSavedNeededDishes();
  SetOrdersTextColor();
}

// The level in memory stays as it is until GetCoockingLevel next finds the key absent and stores
// 1.
void OrdersHandler::DeleteCoockingLvl() { prefs().DeleteKey(kCoockingLevel); }

void OrdersHandler::GetCoockingLevel() {
  if (!prefs().HasKey(kCoockingLevel)) prefs().SetInt(kCoockingLevel, 1);
  coocking_level = prefs().GetInt(kCoockingLevel);
  if (coocking_level_text)
    coocking_level_text->SetText((prefs().GetString(kLang) == "en" ? "Level: " : "Уровень: ") +
                                 std::to_string(coocking_level));
}

void OrdersHandler::IncCoockingLvl() {
  // At the largest int32 the level stays put, as one more step would overflow.
  if (coocking_level < std::numeric_limits<int32_t>::max()) ++coocking_level;
  prefs().SetInt(kCoockingLevel, coocking_level);
  // Reading the level back also redraws its label.
  GetCoockingLevel();
}

void OrdersHandler::ClearPrevOrder() {
  order.dish_ids.clear();
  order.needed_num_of_every_dish.clear();
  state_.Changed();  // every new or loaded order starts here
}

// Returns true only with a checked order in place. On every false return `order` is still as
// ClearPrevOrder left it, and the caller makes a new one.
bool OrdersHandler::GetOrderData() {
  // A directory or a pipe in the file's place counts as damaged (moved aside), not as missing.
  std::string problem;
  platform::FileFault fault;
  auto text = files().Read(kOrderFile, kMaxRecordFileBytes, &problem, &fault);
  if (!text && problem.empty()) {
    log().Warn(std::string(kOrderFile) + " is missing; a new order is made");
    return false;
  }
  if (!text && fault == platform::FileFault::Unreachable) {
    files().Unreadable(kOrderFile, problem);  // not damage: kept, and no new order saved over it
    return false;
  }
  // Parsed into a local, so a record that fails halfway or names unknown dishes never reaches
  // `order`.
  game::Order loaded;
  std::optional<std::string> error;
  if (!text)
    error = problem;
  else
    error = platform::ReadRecord(*text, loaded);
  if (!error && !ValidOrder(loaded)) error = "does not hold an order of the catalog's dishes";
  if (error) {
    log().Warn(std::string(kOrderFile) + " " + *error + "; moved aside and a new order is made");
    files().MoveAside(kOrderFile);
    return false;
  }
  order = std::move(loaded);
  return true;
}

bool OrdersHandler::ValidOrder(const game::Order& o) const {
  return IsPlayableOrder(o, state_.catalogs._all_dishes.size());
}

void OrdersHandler::SaveOrderData() {
  files().ReplaceAtomically(kOrderFile, platform::WriteRecord(order));
}

// One line plus one for each threshold reached: level 1 gives 1, level 20 gives 3 (2 and 20 are
// reached) and level 1000 gives 8. The break relies on the thresholds being in ascending order.
int32_t OrdersHandler::LinesForLevel() const {
  int32_t lines = 1;
  for (int32_t level : lvls_for_more_dish_types) {
    if (level > coocking_level) break;
    ++lines;
  }
  return lines;
}

void OrdersHandler::SetNumOfOrders() {
  SetDefaultNumOfOrders();
  log().Log("Num of orders: " + std::to_string(needed_dishes_types));
}

void OrdersHandler::SetDefaultNumOfOrders() {
  needed_dishes_types = LinesForLevel();
  // Lines beyond the new count stay as they are: the count never falls while the game runs.
  for (std::size_t i = 0; i < orders.size() && i < static_cast<std::size_t>(needed_dishes_types);
       ++i)
    orders[i]->SetActive(true);
}

void OrdersHandler::SetNumOfDishes() { needed_dishes_count = OrderPortionsForLevel(coocking_level); }

// Splits the total in two passes: each line first draws a random amount of at least 1, bounded by
// an equal share of what is left, and then the remainder is shared out. At level 20 the total is
// 20 / 3 + 10 = 16 over 3 lines. Draws of 2, 3 and 2 leave 9, which adds 3 to each line and gives
// 5, 6 and 5.
void OrdersHandler::SetNumOfEveryDish() {
  const int32_t lines = needed_dishes_types;
  if (lines < 1) return;
  int32_t count = needed_dishes_count;
  for (int32_t i = 0; i < lines; ++i) {
    const int32_t q = count / lines;
    const int32_t amount = random().Range(1, q);
    order.needed_num_of_every_dish.push_back(amount);
    count -= amount;
    // The field follows what the draws leave over, so after this loop it no longer holds the
    // order's total.
    needed_dishes_count = count;
  }
  if (count > 0) {
    const int32_t q = count / lines;
    int32_t extra = count % lines != 0 ? lines - 1 : 0;
    for (int32_t i = 0; i < lines; ++i) {
      order.needed_num_of_every_dish[i] += extra + q;
      if (extra > 0) --extra;
    }
  }
}

// Must run before GetDefaultNeededDishes, which reads these amounts as it fills the lines. Level 1
// asks for one portion of dish 0, level 2 for one each of dishes 0 and 1.
void OrdersHandler::SetDefaultNumOfEveryDish() {
  if (coocking_level == 1) {
    order.needed_num_of_every_dish.push_back(1);
  } else if (coocking_level == 2) {
    order.needed_num_of_every_dish.push_back(1);
    order.needed_num_of_every_dish.push_back(1);
  }
}

// Needs the amounts from SetNumOfEveryDish already in `order`, since each chosen dish is drawn
// together with its amount.
void OrdersHandler::ChooseNeededDishes() {
  used_ids.clear();
  const auto n = static_cast<int32_t>(state_.catalogs._all_dishes.size());
  for (int32_t i = 0; i < needed_dishes_types; ++i) {
    // Distinct ids only: with fewer dishes than lines the order gets fewer lines.
    if (static_cast<int32_t>(used_ids.size()) >= n) break;
    int32_t id = random().Range(0, n);
    // A redrawn id may equal one already passed, so the scan starts over. With 4 and 7 used, a
    // draw of 7 passes the 4, matches the 7 and is drawn again; if that gives 4, only a scan from
    // the beginning finds it. The size check above guarantees that a free id exists, without which
    // the redrawing could not end.
    for (std::size_t k = 0; k < used_ids.size();) {
      if (id == used_ids[k]) {
        while (id == used_ids[k]) id = random().Range(0, n);
        k = 0;
      } else {
        ++k;
      }
    }
    used_ids.push_back(id);
    order.dish_ids.push_back(id);
    FillLine(static_cast<std::size_t>(i), id, order.needed_num_of_every_dish[i]);
  }
  // Keep the two lists of the same length.
  order.needed_num_of_every_dish.resize(order.dish_ids.size());
}

void OrdersHandler::GetDefaultNeededDishes() {
  if (coocking_level == 1) {
    order.dish_ids.push_back(0);
  } else if (coocking_level == 2) {
    order.dish_ids.push_back(0);
    order.dish_ids.push_back(1);
  }
  for (std::size_t i = 0; i < order.dish_ids.size(); ++i)
    FillLine(i, order.dish_ids[i], order.needed_num_of_every_dish[i]);
}

// The amounts can be indexed by the dish list because ValidOrder accepts a loaded order only when
// both lists have the same length.
void OrdersHandler::GetSavedNeededDishes() {
  for (std::size_t i = 0; i < order.dish_ids.size(); ++i)
    FillLine(i, order.dish_ids[i], order.needed_num_of_every_dish[i]);
}

// Expects both lists empty, as every step appends. The amounts come before the dishes on both
// branches, because FillLine needs the two together.
void OrdersHandler::MakeOrderForLevel() {
  if (coocking_level > 2) {
    SetNumOfOrders();
    SetNumOfDishes();
    SetNumOfEveryDish();
    ChooseNeededDishes();
  } else {
    SetDefaultNumOfEveryDish();
    GetDefaultNeededDishes();
    SetDefaultNumOfOrders();
  }
}

// Draws the picture, name and "stock/wanted" text of one line and notes the stock it showed. An
// unknown dish is logged and leaves the line untouched. The colour is set apart from this, so
// callers follow up with SetOrdersTextColor.
void OrdersHandler::FillLine(std::size_t line, int32_t dish, int32_t amount) {
  const bool known = dish >= 0 && static_cast<std::size_t>(dish) < state_.catalogs._all_dishes.size() &&
                     static_cast<std::size_t>(dish) < state_.catalogs.dishes_names.size();
  if (!known) {
    log().Log("Id " + std::to_string(dish) + " is out of range");
    return;
  }
  const auto d = static_cast<std::size_t>(dish);
  if (line < orders_pics.size() && tcoo && d < tcoo->dishes_sprites.size())
    orders_pics[line]->SetPicture(tcoo->dishes_sprites[d]);
  if (line < orders_names_text.size()) orders_names_text[line]->SetText(state_.catalogs.dishes_names[d]);
  if (line >= drawn_counts_.size()) drawn_counts_.resize(line + 1, 0);
  // RefreshShownLines compares against this value; without it each frame would see a change and
  // redraw.
  drawn_counts_[line] = state_.catalogs._all_dishes[d].dish_count;
  if (line < orders_needed_text.size())
    NumberText(ReadNumberStyle(prefs()))
        .General(state_.catalogs._all_dishes[d].dish_count)
        .Words("/")
        .Number(static_cast<double>(amount), std::to_string(amount))
        .ApplyTo(orders_needed_text[line]);
}

void OrdersHandler::RefreshShownLines() {
  // While the lines are hidden nothing is compared, and drawn_counts_ keeps the old stock. Cooking
  // done in the meantime therefore shows up as a difference on the first Update after they appear
  // again.
  if (orders.empty() || !orders[0] || !orders[0]->activeInHierarchy()) return;
  const std::size_t n = std::min(order.dish_ids.size(), order.needed_num_of_every_dish.size());
  bool moved = false;
  // Exact comparison of doubles works here because the stored value is a plain copy of the stock,
  // not a computed one.
  for (std::size_t i = 0; i < n && !moved; ++i)
    moved = i >= drawn_counts_.size() || drawn_counts_[i] != DishCount(order.dish_ids[i]);
  if (!moved) return;
  for (std::size_t i = 0; i < n; ++i)
    FillLine(i, order.dish_ids[i], order.needed_num_of_every_dish[i]);
  SetOrdersTextColor();
}

// An id outside the catalog counts as no stock, so a line asking for at least one portion of it
// stays short.
double OrdersHandler::DishCount(int32_t dish) const {
  if (dish < 0 || static_cast<std::size_t>(dish) >= state_.catalogs._all_dishes.size()) return 0;
  return state_.catalogs._all_dishes[static_cast<std::size_t>(dish)].dish_count;
}

void OrdersHandler::SetOrdersTextColor() {
  const std::size_t n = std::min(order.dish_ids.size(), order.needed_num_of_every_dish.size());
  for (std::size_t i = 0; i < n && i < orders_needed_text.size(); ++i) {
    // The same test as in CheckOrders, so a line turns green exactly when it no longer holds the
    // order back: 5 of 5 is green, 4 of 5 is red.
    const bool short_of = DishCount(order.dish_ids[i]) < order.needed_num_of_every_dish[i];
    orders_needed_text[i]->SetColour(short_of ? platform::Colour::Red() : platform::Colour::Green());
  }
}

bool OrdersHandler::CheckOrders() const {
  // Until the first frame after a scene load the order is not read yet, and an order with no
  // lines asks for nothing: neither is complete, or it would pay a level for no dishes.
  if (state_.redraw.set_order || order.dish_ids.empty() ||
      order.dish_ids.size() != order.needed_num_of_every_dish.size())
    return false;
  const std::size_t n = order.dish_ids.size();
  for (std::size_t i = 0; i < n; ++i)
    if (DishCount(order.dish_ids[i]) < order.needed_num_of_every_dish[i]) return false;
  return true;
}

// Pays by the current level, which NewOrder has already raised by the time it calls this.
void OrdersHandler::IncrMoney() {
  const auto reward = static_cast<float>(OrderRewardForLevel(coocking_level));
  if (mh) mh->IncrMoney(reward);
  if (effects_) effects_->Earned(order_button, reward);
}

// The preview has to match what NewOrder pays, including at the largest level, where
// IncCoockingLvl stays put. The step can be large: at orders' level 19 it gives 25 * 20 = 500,
// while level 19 itself is worth 190.
int32_t OrdersHandler::RewardOfFilling() const {
  // NewOrder raises the orders' level first and pays by the new one.
  return OrderRewardForLevel(coocking_level < INT32_MAX ? coocking_level + 1 : coocking_level);
}

}  // namespace game
