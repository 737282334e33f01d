// KitchenState: what the game holds in memory for one run apart from the save: the catalogs, the
// run's numbers and flags, and the requests for a panel to draw again. One value, owned by the
// session (a process, or a test's stand-in for one) and handed to the scene builder, which gives
// it by reference to the components that use it. It outlives scene reloads (a language switch, a
// bankruptcy, a notation change), so what a reload must keep is kept here; a new process (a
// relaunch) makes a new value, so every field starts again from its initializer below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/data/dish.h"
#include "game/data/product.h"

namespace game {

// The product and dish catalogs, in the player's language, filled by ProductsHandler and
// DishesHandler when the scene is built and indexed by id everywhere.
struct KitchenCatalogs {
  std::vector<Product> _all_prods;
  std::vector<Dish> _all_dishes;
  std::vector<int32_t> _prod_levels;
  std::vector<std::string> prods_names;
  std::vector<std::string> dishes_names;
};

// What became of a pasted save code at the reload that put it in place, for the settings to say.
enum class PastedCode { kNone, kLoaded, kNotPlaced };

// The run's numbers and flags that are not read from the save at every scene start.
struct KitchenRun {
  // The combat stats, loaded from their keys at start and raised with them
  // (game/product_target/combat_stats.h).
  float click_strength = 0;
  float crit_chance = 0;
  float crit_damage = 0;
  float prod_x2_chance = 0;  // percent chance that a drop is doubled
  // The dish shown at the cooking station: its id in the catalogs and every per-dish list.
  int32_t full_dish_num = 0;
  // True while the main screen is uncovered; a tap on the product does nothing while false.
  bool _click_works = false;
  // Set by a language or notation switch just before the reload; cleared by LangChanger's next
  // Start, so the product target skips the offline earnings once.
  bool lang_changed = false;
  // Set by a settings change that reloads the scene; the next SettingsHandler Start opens the
  // settings panel again and clears it.
  bool reopen_settings_panel = false;
  // Set by the reload that puts a pasted save code in place; told and cleared by the settings.
  PastedCode pasted_code = PastedCode::kNone;
  // Seconds played since the last timed backup (a reload does not restart the count).
  double play_since_backup = 0;
  // The hat level at which the player last looked into the pantry and the recipe book: what a
  // higher level opened since is new, and their bar buttons carry a dot. -1: not looked yet in
  // this process (the level at the first look counts as seen).
  int32_t pantry_seen_level = -1;
  int32_t recipes_seen_level = -1;
  // True from the first failed write of an episode to the first write that works again, so a
  // reload during the episode does not log the warning again.
  bool save_warned = false;
};

// One-shot requests for a panel to draw again, each served (and cleared) by its next frame; and
// the count of changes the guidance draws from.
struct KitchenRedraw {
  bool _prod_panel_opened = false;  // the pantry's labels
  bool set_coocking = false;        // the cooking station
  bool set_order = false;           // the current order
  // Counted up by every change of what the next goal's line and the action marks read: the
  // money, the pantry and the dishes in stock, the levels, the order, the product's hit points,
  // the restart points, a key a script set. Each of them draws again in the first of its frames
  // that sees the count moved, and only then (a count, not a flag: two read it).
  uint64_t guidance = 0;
};

struct KitchenState {
  KitchenCatalogs catalogs;
  KitchenRun run;
  KitchenRedraw redraw;

  // Something the guidance reads changed (KitchenRedraw::guidance).
  void Changed() { ++redraw.guidance; }
};

}  // namespace game
