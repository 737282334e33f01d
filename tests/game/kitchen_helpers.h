// Small helpers shared by the kitchen tests: put products in the pantry and dishes in stock the
// way the game does (the record in the registry, then its file), and read the station's buttons.
#pragma once

#include <string>

#include "game/data/dishes_handler.h"
#include "game/data/products_handler.h"
#include "game/data/stats_saver.h"
#include "game/kitchen/coocking_handler.h"
#include "game/data/keys.h"
#include "platform/storage/json_record.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "support/game_harness.h"

namespace kitchen_test {

// A save at hat level `level` with `exp` experience on it, in language `lang`.
inline testing_support::HarnessOptions SavedHatLevel(int level, std::string lang = "ru",
                                                     float exp = 0) {
  testing_support::HarnessOptions o;
  o.before_boot = [=](platform::PreferencesStore& prefs, platform::DataDirectory&) {
    prefs.SetInt(game::kHatLevel, level);
    prefs.SetFloat(game::kHatLevelExp, exp);
    prefs.SetString(game::kLang, lang);
  };
  return o;
}

inline void GrantProduct(testing_support::GameHarness& game, int id, double count) {
  auto& p = game.state().catalogs._all_prods.at(static_cast<std::size_t>(id));
  p.prod_count = count;
  game::ProductsHandler::SaveProdData(game.files(), p);
}

inline void SetStock(testing_support::GameHarness& game, int dish, double count) {
  auto& d = game.state().catalogs._all_dishes.at(static_cast<std::size_t>(dish));
  d.dish_count = count;
  game.Get<game::DishesHandler>().SaveDishesData(d);
}

// Grants exactly `portions` portions' worth of every ingredient of `dish`.
inline void GrantRecipe(testing_support::GameHarness& game, int dish, double portions) {
  const auto& dh = game.Get<game::DishesHandler>();
  for (std::size_t i = 0; i < dh.ingredients[dish].size(); ++i)
    GrantProduct(game, dh.ingredients[dish][i], portions * dh.ingredients_needed[dish][i]);
}

// Shows the station on `dish` and lets it refresh, as the recipe book's pick does.
inline void OpenStation(testing_support::GameHarness& game, int dish) {
  game.state().run.full_dish_num = dish;
  game.state().redraw.set_coocking = true;
  game.Object("CoockingPanel").SetActive(true);
  game.Frames(1);
}

inline platform::Button& AmountButton(testing_support::GameHarness& game, std::size_t i) {
  return *game.Field("CoockingHandler", "coocking_buttons_1_10_100_1000", i)
              .GetComponent<platform::Button>();
}

// "1000" for the enabled state of the four buttons 1, 10, 100, 1000 in order.
inline std::string EnabledButtons(testing_support::GameHarness& game) {
  std::string out;
  for (std::size_t i = 0; i < 4; ++i) out += AmountButton(game, i).interactable() ? '1' : '0';
  return out;
}

inline platform::Slider& LevelSlider(testing_support::GameHarness& game) {
  return *game.Field("CoockingLevelHandler", "hat_lvl_slider").GetComponent<platform::Slider>();
}

inline double ProductOnDisk(testing_support::GameHarness& game, int id) {
  game::Product p;
  auto text = game.files().Read(game::ProductFileName(id));
  if (!text || platform::ReadRecord(*text, p)) return -1;
  return p.prod_count;
}

inline double DishOnDisk(testing_support::GameHarness& game, int id) {
  game::Dish d;
  auto text = game.files().Read(game::DishFileName(id));
  if (!text || platform::ReadRecord(*text, d)) return -1;
  return d.dish_count;
}

}  // namespace kitchen_test
