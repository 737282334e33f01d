/*
 * Draws the current page of the recipe book from the catalog, the dish tables and the saved hat
 * level. Start and ChangePage both end in SetDishes, which passes over the slots twice: first to
 * show or hide the panels, then to fill them, stopping at the first dish that CanDraw refuses. The
 * page number is the state carried from one redraw to the next.
 */
#include "game/kitchen/dishes_panel_info_handler.h"

#include <algorithm>
#include <string>

#include "game/data/dishes_handler.h"
#include "game/data/keys.h"
#include "game/data/stats_saver.h"
#include "game/kitchen/coocking_level_handler.h"
#include "game/shell/number_notation.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene_fields.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

void DishesPanelInfoHandler::DescribeFields(platform::SceneFields& f) {
  f.List("dish_amount_texts", dish_amount_texts);
  f.List("dish_names_texts", dish_names_texts);
  f.List("dish_panels", dish_panels);
  f.List("dish_images", dish_images);
  f.List("dish_prices_texts", dish_prices_texts);
  f.List("dish_exps_texts", dish_exps_texts);
  f.List("dish_bonuses_texts", dish_bonuses_texts);
  f.Ref("page_text", page_text);
  f.List("dish_close_panels", dish_close_panels);
  f.List("dish_close_panels_text", dish_close_panels_text);
}

void DishesPanelInfoHandler::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("ChangePage", [this](int direction) { ChangePage(direction); });
  ops.Add("SetDishes", [this] { SetDishes(); });
}

// The component pointers have to be set before SetDishes runs, because CanDraw refuses every dish
// while dh is null. Pages count from 0, so a max_page of 9 means ten pages, or 50 slots.
void DishesPanelInfoHandler::Start() {
  tcoo = GetComponent<StatsSaver>();
  dh = GetComponent<DishesHandler>();
  clh = GetComponent<CoockingLevelHandler>();
  page = 0;
  max_page = 9;
  SetDishes();
}

void DishesPanelInfoHandler::ChangePage(int direction) {
  // Widened so that a large step from a script cannot overflow the page number.
  int64_t next = static_cast<int64_t>(page) + direction;
  // Wrapping goes to the opposite end and drops the rest of the step: from page 9 a step of 1
  // gives 0, from page 0 a step of -1 gives 9, and from page 7 a step of 5 also gives 0, not 2.
  if (next < 0)
    page = max_page;
  else if (next > max_page)
    page = 0;
  else
    page = static_cast<int32_t>(next);
  SetDishes();
}

namespace {
// A scene list may be shorter than the number of slots; a slot beyond its end yields null rather
// than a read past the vector.
template <class T>
T* At(const std::vector<T*>& list, std::size_t i) {
  return i < list.size() ? list[i] : nullptr;
}
void SetText(platform::Text* t, const std::string& s) {
  if (t) t->SetText(s);
}
}  // namespace

// Checks every table that SetDishes indexes without a test of its own. The sprite list is left out
// because a dish without a picture can still show its texts.
bool DishesPanelInfoHandler::CanDraw(int64_t d) const {
  if (d < 0 || !dh) return false;
  const auto i = static_cast<std::size_t>(d);
  return i < state_.catalogs._all_dishes.size() && i < state_.catalogs.dishes_names.size() &&
         i < dh->all_dishes_levels.size() && i < dh->dish_exps.size();
}

void DishesPanelInfoHandler::SetDishes() {
  // A level below 0 has no meaning; such a saved value reads as level 0, as the level does.
  const int32_t hat_lvl = std::max(0, prefs().GetInt(kHatLevel));
  // The level component gets the value just read from the preferences, so its hat_lvl agrees with
  // the locks drawn below.
  if (clh) clh->hat_lvl = hat_lvl;
  const bool en = prefs().GetString(kLang) == "en";
  SetText(page_text, (en ? "Page " : "Страница ") + std::to_string(page + 1));
  const NumberStyle notation = ReadNumberStyle(prefs());

  // Slots past the last dish (on the last page) are hidden, so they cannot be picked.
  for (int32_t j = 0; j < kSlotsPerPage; ++j) {
    // Dish ids run on across pages: slot 3 of page 2 shows dish 2 * 5 + 3 = 13.
    const int64_t d = static_cast<int64_t>(page) * kSlotsPerPage + j;
    const bool in_catalog = d >= 0 && static_cast<std::size_t>(d) < state_.catalogs._all_dishes.size();
    if (auto* panel = At(dish_panels, static_cast<std::size_t>(j))) panel->SetActive(in_catalog);
  }

  for (int32_t j = 0; j < kSlotsPerPage; ++j) {
    const int64_t d = static_cast<int64_t>(page) * kSlotsPerPage + j;
    // Without a name (or a catalog entry) for the dish the remaining slots are left as they are.
    if (!CanDraw(d)) break;
    const auto slot = static_cast<std::size_t>(j);
    const auto i = static_cast<std::size_t>(d);

    const int32_t level = dh->all_dishes_levels[i];
    // A dish opens on its own level: with hat level 4, a dish of level 4 is open and one of level
    // 5 is locked.
    const bool locked = level > hat_lvl;
    SetText(At(dish_close_panels_text, slot),
            (en ? "Opens on level " : "Откроется на уровне ") + std::to_string(level));
    if (auto* overlay = At(dish_close_panels, slot)) overlay->SetActive(locked);
    // A locked dish cannot be picked to open the station.
    if (auto* panel = At(dish_panels, slot))
      if (auto* button = panel->GetComponent<platform::Button>()) button->SetInteractable(!locked);

    if (auto* obj = At(dish_images, slot))
      if (auto* image = obj->GetComponent<platform::Image>())
        if (tcoo && i < tcoo->dishes_sprites.size()) image->SetPicture(tcoo->dishes_sprites[i]);
    NumberText(notation).General(state_.catalogs._all_dishes[i].dish_count)
        .ApplyTo(At(dish_amount_texts, slot));
    SetText(At(dish_names_texts, slot), state_.catalogs.dishes_names[i]);
    NumberText(notation).General(dh->ReturnCurrDishPrice(static_cast<int>(d)))
        .ApplyTo(At(dish_prices_texts, slot));
    NumberText(notation)
        .General(static_cast<float>(dh->dish_exps[i]))
        .Words(en ? " exp" : " опыт")
        .ApplyTo(At(dish_exps_texts, slot));
    SetText(At(dish_bonuses_texts, slot), "");
  }
}

}  // namespace game
