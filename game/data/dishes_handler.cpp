/*
 * Holds the built-in dish table and turns it into the lists that are indexed by dish id. The
 * constructor splits the recipes; Awake then copies levels, names, prices and experience, and
 * fills the dish records in the shared KitchenState, from each file where it loads and from the
 * table otherwise. The price methods read those lists and records, so they give 0 until Awake has
 * run. Saving and overlaying handle one record at a time and pick its file by the id inside the
 * record.
 */
#include "game/data/dishes_handler.h"

#include "game/data/keys.h"
#include "game/data/record_file.h"
#include "game/data/stats_saver.h"
#include "platform/prefs/preferences_store.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/json_record.h"
#include "platform/text/number_format.h"

namespace game {

// A row's position is its dish id, and the id names the save file, so moving a row would hand one
// dish's saved stock to another. The list is built once, on the first call, and shared from then
// on. Row 2, for example, is Coffee: unlocked at level 1, base price 5, maximum 2000, 2
// experience, and 2 units of product 2 per portion.
const std::vector<DishesHandler::Entry>& DishesHandler::Table() {
  // Dishes 44 to 46 came without prices; they sit above dish 43 (30000 up to 100000) and climb
  // to 100000, 150000 and 200000.
  static const std::vector<Entry> table = {
      {"Яичница", "Scrambled eggs", 0, 2, 500, 1, {{0, 3}}},
      {"Яичница с беконом", "Eggs & bacon", 0, 2, 1000, 2, {{0, 2}, {1, 1}}},
      {"Кофе", "Coffee", 1, 5, 2000, 2, {{2, 2}}},
      {"Паста", "Pasta", 1, 10, 2500, 3, {{3, 2}, {4, 1}}},
      {"Омлет", "Omelet", 1, 15, 3000, 3, {{0, 2}, {3, 1}, {5, 1}}},
      {"Шарлотка", "Apple pie", 2, 30, 5000, 6, {{0, 1}, {3, 2}, {5, 1}, {6, 2}, {7, 1}}},
      {"Суши", "Sushi", 2, 90, 6000, 3, {{9, 2}, {10, 2}}},
      {"Лимонад", "Lemonade", 2, 90, 6000, 2, {{7, 1}, {8, 3}}},
      {"Шоколадный торт", "Chocolate Cake", 3, 120, 8000, 4, {{0, 1}, {3, 1}, {7, 1}, {13, 3}}},
      {"Клубничный торт", "Strawberry Cake", 3, 150, 9000, 4, {{0, 2}, {3, 1}, {7, 1}, {12, 2}}},
      {"Шоколад", "Chocolate", 3, 150, 9000, 3, {{7, 1}, {13, 3}}},
      {"Круассан", "Croissant", 3, 150, 9000, 3, {{0, 1}, {3, 2}, {5, 1}, {7, 1}}},
      {"Пицца", "Pizza", 4, 280, 12000, 4, {{0, 1}, {3, 1}, {5, 2}, {14, 2}, {1, 1}}},
      {"Блины", "Pancakes", 4, 280, 12000, 4, {{0, 2}, {3, 2}, {7, 1}, {5, 1}}},
      {"Эклер", "Eclair", 4, 350, 12000, 4, {{0, 1}, {3, 1}, {7, 1}, {5, 1}, {13, 2}}},
      {"Хачапури", "Khachapuri", 5, 500, 15000, 5, {{0, 1}, {14, 2}, {5, 1}, {3, 1}}},
      {"Шашлык", "Shashlik", 5, 500, 15000, 5, {{1, 1}, {23, 1}, {15, 1}}},
      {"Милкшейк", "Milkshake", 5, 500, 15000, 3, {{5, 3}, {13, 1}, {12, 1}, {7, 1}}},
      {"Мороженное", "Ice cream", 5, 500, 15000, 3, {{5, 3}, {13, 1}, {12, 1}, {7, 1}}},
      {"Латте", "Latte", 6, 800, 20000, 4, {{5, 2}, {7, 2}, {2, 1}}},
      {"Онигири", "Onigiri", 6, 800, 20000, 5, {{10, 2}, {11, 1}, {7, 1}, {16, 1}, {9, 1}}},
      {"Морковный сок", "Carrot juice", 6, 800, 20000, 3, {{17, 2}}},
      {"Томатный сок", "Tomato juice", 7, 1200, 20000, 4, {{4, 2}}},
      {"Яблочный сок", "Apple juice", 7, 1500, 25000, 4, {{6, 3}}},
      {"Уха", "Ukha", 8, 2000, 25000, 5, {{9, 3}, {18, 1}, {19, 1}, {17, 1}}},
      {"Картофель фри", "French fries", 8, 2100, 25000, 5, {{19, 3}}},
      {"Рыба и чипсы", "Fish and chips", 9, 3000, 25000, 6, {{3, 1}, {19, 2}, {9, 1}}},
      {"Рамен", "Ramen", 9, 3000, 25000, 4,
       {{0, 1}, {1, 1}, {9, 1}, {17, 1}, {18, 1}, {20, 1}, {3, 1}}},
      {"Щи", "Schi", 10, 4500, 30000, 4,
       {{1, 1}, {21, 2}, {19, 1}, {17, 1}, {18, 1}, {4, 1}, {22, 1}}},
      {"Цыплёнок табака", "Chicken tobacco", 10, 4250, 30000, 3, {{23, 1}, {20, 1}, {22, 1}}},
      {"Пельмени", "Pelmeni", 11, 4500, 25000, 3, {{0, 1}, {3, 2}, {1, 1}, {15, 1}, {18, 1}}},
      {"Котлета по-киевски", "Kiev cutlet", 12, 6000, 25000, 3,
       {{0, 2}, {23, 1}, {22, 1}, {5, 1}, {3, 1}}},
      {"Тако", "Taco", 12, 6000, 25000, 3, {{1, 1}, {15, 1}, {23, 1}, {22, 1}, {3, 1}, {20, 1}}},
      {"Мармелад", "Marmalade", 13, 7500, 30000, 4, {{8, 1}, {12, 2}, {6, 1}}},
      {"Хотдог", "Hot dog", 13, 7600, 30000, 4, {{1, 1}, {15, 1}, {3, 1}, {4, 1}}},
      {"Лимонный пирог", "Lemon Pie", 14, 9000, 30000, 5, {{8, 2}, {13, 1}, {3, 1}, {7, 1}, {5, 1}}},
      {"Хинкали", "Khinkali", 15, 12000, 30000, 6, {{1, 2}, {15, 1}, {3, 1}, {18, 1}}},
      {"Бургер", "Burger", 16, 12000, 30000, 5,
       {{3, 2}, {16, 1}, {4, 1}, {14, 1}, {18, 1}, {1, 1}, {15, 2}}},
      {"Тирамису", "Tiramisu", 17, 15000, 30000, 3,
       {{14, 1}, {0, 1}, {24, 1}, {3, 1}, {7, 1}, {12, 1}, {13, 1}}},
      {"Птица с яблоками", "Duck with apples", 18, 20000, 40000, 4, {{23, 1}, {6, 2}, {8, 1}, {20, 1}}},
      {"Лазанья", "Lasagna", 18, 20000, 50000, 3,
       {{15, 1}, {18, 1}, {17, 1}, {4, 1}, {3, 1}, {14, 1}, {25, 1}, {20, 1}}},
      {"Кесадилья", "Quesadilla", 19, 25000, 50000, 5, {{23, 2}, {3, 1}, {4, 1}, {14, 1}}},
      {"Сырный суп", "Cheese Soup", 20, 30000, 100000, 5,
       {{18, 1}, {17, 1}, {19, 1}, {26, 1}, {15, 1}, {14, 3}}},
      {"Жюльен", "Julien", 20, 30000, 100000, 4, {{23, 1}, {26, 2}, {18, 1}, {14, 1}}},
      {"Панна кота", "Panna Kota", 21, 35000, 100000, 3, {{5, 2}, {7, 2}, {12, 2}}},
      {"Драники", "Draniki", 22, 40000, 150000, 3, {{19, 3}, {18, 1}, {0, 1}}},
      {"Чурчхелла", "Churchkhella", 22, 50000, 200000, 3, {{27, 2}, {3, 2}, {25, 2}}},
  };
  return table;
}

// Splits each recipe into two parallel lists, so ingredients[d][k] is needed in the amount
// ingredients_needed[d][k]. Dish 1 becomes ids {0, 1} and amounts {2, 1}: two of product 0 and one
// of product 1. This needs only the table, so recipes are ready before Awake.
DishesHandler::DishesHandler(KitchenState& state) : state_(state) {
  for (const Entry& e : Table()) {
    std::vector<int32_t> ids, amounts;
    for (const auto& [id, amount] : e.recipe) {
      ids.push_back(id);
      amounts.push_back(amount);
    }
    ingredients.push_back(std::move(ids));
    ingredients_needed.push_back(std::move(amounts));
  }
}

// Fills the plain lists first and the records last, because the record loop reads
// all_dishes_levels.
void DishesHandler::Awake() {
  // The counters are set to zero only when the key is absent; writing them unconditionally would
  // wipe the player's progress at each start.
  if (!prefs().HasKey(kDishesCoocked)) prefs().SetFloat(kDishesCoocked, 0);
  if (!prefs().HasKey(kDishesCoockedFixed)) prefs().SetFloat(kDishesCoockedFixed, 0);
  const auto& table = Table();
  // Each list is emptied before it is filled, so a second run replaces the entries instead of
  // appending them and shifting ids away from positions.
  all_dishes_levels.clear();
  for (const Entry& e : table) all_dishes_levels.push_back(e.level);
  tcoo = GetComponent<StatsSaver>();
  state_.catalogs._all_dishes.clear();
  all_dishes_names_ru.clear();
  all_dishes_names_en.clear();
  for (const Entry& e : table) {
    all_dishes_names_ru.emplace_back(e.name_ru);
    all_dishes_names_en.emplace_back(e.name_en);
  }
  // English for "en", Russian for every other code (as the product names do), so the list is
  // never empty for the kitchen to index.
  state_.catalogs.dishes_names =
      prefs().GetString(kLang) == "en" ? all_dishes_names_en : all_dishes_names_ru;
  dish_prices.clear();
  max_dish_prices.clear();
  dish_exps.clear();
  for (const Entry& e : table) {
    dish_prices.push_back(e.price);
    max_dish_prices.push_back(e.max_price);
    dish_exps.push_back(e.exp);
  }

  // With a StatsSaver, dishes beyond its pictures get no record: 40 pictures would give records
  // for ids 0 to 39 only. The price lists still cover the whole table, so the two sizes can
  // differ. Without a StatsSaver the whole table is used.
  std::size_t count = tcoo ? std::min(tcoo->dishes_sprites.size(), table.size()) : table.size();
  for (std::size_t i = 0; i < count; ++i) {
    int id = static_cast<int>(i);
    // The table record goes in first, with no stock and only ids 0 and 1 opened, so that position
    // i exists for the load below to replace and for the fallback to save.
    state_.catalogs._all_dishes.emplace_back(id, all_dishes_levels[i]);
    path = files().PathOf(DishFileName(id)).string();
    Dish loaded;
    // On success the file's record replaces the table's whole, unlock level and opened flag
    // included, so a level changed in the table does not reach a dish that already has a file. On
    // failure the table record stays in the list and is passed on for saving.
    if (LoadRecordFile(files(), log(), DishFileName(id), &Dish::dish_id, id, &Dish::dish_count,
                       "dish", loaded))
      state_.catalogs._all_dishes[i] = loaded;
    else
      SaveDishesData(state_.catalogs._all_dishes[i]);
  }
}

// Looks up the stock and leaves the formula to PriceWithStock. The id is checked against both the
// records and the prices, since there may be fewer records than prices; an id outside either gives
// 0.
float DishesHandler::ReturnCurrDishPrice(int ind) const {
  if (ind < 0 || static_cast<std::size_t>(ind) >= state_.catalogs._all_dishes.size() ||
      static_cast<std::size_t>(ind) >= dish_prices.size())
    return 0;
  return PriceWithStock(ind, state_.catalogs._all_dishes[ind].dish_count);
}

// Dish 0 has base 2 and maximum 500, so its step is 1: with 7 portions it costs 2 + 7 = 9, and
// with 600 the sum 602 is cut to 500. As the base prices are above zero, 500 portions are enough
// to reach the maximum for each dish in the table.
float DishesHandler::PriceWithStock(int ind, double count) const {
  if (ind < 0 || static_cast<std::size_t>(ind) >= dish_prices.size() ||
      static_cast<std::size_t>(ind) >= max_dish_prices.size())
    return 0;
  float p = dish_prices[ind];
  float m = max_dish_prices[ind];
  float n = static_cast<float>(count);
  float step = m / 500.0f;
  float v = p + step * n;
  // Rounding comes before the cap, so the result can't be rounded up past the maximum.
  float rounded = platform::RoundHalfEven(v);
  return rounded > m ? m : rounded;
}

// The file is chosen by dish_id and not by the record's place in the list; a record with a wrong
// id would replace another dish's file. The shared list is not touched, so a changed copy must be
// stored there separately.
void DishesHandler::SaveDishesData(const Dish& dish_object) {
  std::string name = DishFileName(dish_object.dish_id);
  path = files().PathOf(name).string();
  files().ReplaceAtomically(name, platform::WriteRecord(dish_object));
}

// Despite the name nothing is written to disk: the file is read and its fields are laid over the
// caller's record. dish_id must be set beforehand, since it selects the file. Stock that was
// changed but not yet saved is lost to the file's value.
void DishesHandler::RewriteDishesObjectData(Dish& dish_object) {
  std::string name = DishFileName(dish_object.dish_id);
  path = files().PathOf(name).string();
  OverlayRecordFile(files(), log(), name, dish_object);
}

}  // namespace game
