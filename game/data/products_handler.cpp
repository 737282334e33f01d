/*
 * Holds the names and unlock levels of the products and builds their records in the shared
 * KitchenState. Awake publishes the levels and the names in the chosen language, then takes each
 * record from its file or, failing that, from the table, which it saves. Later changes are written
 * one record at a time through SaveProdData.
 */
#include "game/data/products_handler.h"

#include "game/data/keys.h"
#include "game/data/record_file.h"
#include "game/data/stats_saver.h"
#include "platform/prefs/preferences_store.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/json_record.h"

namespace game {

// The position is the product id, the same id the dish recipes use, so the order must match
// NamesEn and Levels.
const std::vector<std::string>& ProductsHandler::NamesRu() {
  static const std::vector<std::string> names = {
      "Яйцо",     "Свинина",   "Кофейные зёрна", "Мука",    "Томат",   "Молоко",
      "Яблоко",   "Сахар",     "Лимон",          "Рыба",    "Рис",     "Водоросли",
      "Клубника", "Какао-бобы", "Сыр",           "Говядина", "Огурец", "Морковь",
      "Лук",      "Картофель", "Перец",          "Капуста", "Чеснок",  "Птица",
      "Кокос",    "Орех",      "Грибы",          "Виноград"};
  return names;
}

const std::vector<std::string>& ProductsHandler::NamesEn() {
  static const std::vector<std::string> names = {
      "Egg",        "Pork",    "Coffee beans", "Flour",  "Tomato",   "Milk",   "Apple",
      "Sugar",      "Lemon",   "Fish",         "Rice",   "Seaweed",  "Strawberry",
      "Cocoa been", "Cheese",  "Beef",         "Cucumber", "Carrot", "Onion",  "Potato",
      "Pepper",     "Cabbage", "Garlic",       "Bird",   "Coconut",  "Nut",    "Mushrooms",
      "Grapes"};
  return names;
}

// One unlock level per product id: product 14 needs level 4, product 27 level 20. Awake indexes
// this list by name position, so it must be no shorter than the name lists.
const std::vector<int32_t>& ProductsHandler::Levels() {
  static const std::vector<int32_t> levels = {0, 0, 1, 1, 1, 1, 2, 2,  2,  2,  2,  2,  3,  3,
                                              4, 5, 6, 7, 7, 8, 9, 10, 10, 10, 14, 15, 17, 20};
  return levels;
}

void ProductsHandler::Awake() {
  state_.catalogs._prod_levels = Levels();
  state_.catalogs._all_prods.clear();
  tcoo = GetComponent<StatsSaver>();
  all_prods_names_ru = NamesRu();
  all_prods_names_en = NamesEn();
  // Any value other than "en" selects Russian, so the list has all its entries whatever the key
  // holds.
  state_.catalogs.prods_names =
      prefs().GetString(kLang) == "en" ? all_prods_names_en : all_prods_names_ru;

  const auto& levels = state_.catalogs._prod_levels;
  for (std::size_t i = 0; i < state_.catalogs.prods_names.size(); ++i) {
    int id = static_cast<int>(i);
    // The table record has type 0, an empty pantry, and is opened only for ids 0 and 1. It is
    // added before the load so that position i exists in either case.
    state_.catalogs._all_prods.emplace_back(id, 0, levels[i]);
    path = files().PathOf(ProductFileName(id)).string();
    Product loaded;
    if (LoadRecordFile(files(), log(), ProductFileName(id), &Product::prod_id, id,
                       &Product::prod_count, "product", loaded))
      state_.catalogs._all_prods[i] = loaded;
    else
      SaveProdData(files(), state_.catalogs._all_prods[i]);
  }
}

// Static, with the directory passed in, so a caller needs no ProductsHandler to save. prod_id
// alone decides which file is replaced.
void ProductsHandler::SaveProdData(platform::DataDirectory& files, const Product& prod_object) {
  files.ReplaceAtomically(ProductFileName(prod_object.prod_id), platform::WriteRecord(prod_object));
}

// Reads only: the file's fields overwrite those in memory, including a pantry count not yet saved.
// prod_id must already be right, because it names the file.
void ProductsHandler::RewriteProdObjectData(Product& prod_object) {
  std::string name = ProductFileName(prod_object.prod_id);
  path = files().PathOf(name).string();
  OverlayRecordFile(files(), log(), name, prod_object);
}

}  // namespace game
