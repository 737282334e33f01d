/*
 * Redraws the bottom-bar dots, the order button and the recipe marks when what they are drawn from
 * changes. Update compares fresh Inputs() with the snapshot in drawn_from_ and calls Refresh on a
 * difference. Refresh takes a new snapshot, gets the GoalState from the goal handler, asks
 * NewSince about dishes and products, and hands the best dish to MarkRecipes. The levels last seen
 * live in the run's state and NewSince writes them, so drawing also records what the player has
 * looked at.
 */
#include "game/shell/action_marks.h"

#include <algorithm>
#include <string>

#include "game/bankruptcy/restart_upgrade_handler.h"
#include "game/data/dishes_handler.h"
#include "game/data/keys.h"
#include "game/kitchen/cooking_outlook.h"
#include "game/kitchen/dishes_panel_info_handler.h"
#include "game/shell/next_goal_handler.h"
#include "game/shell/number_notation.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene_fields.h"
#include "platform/prefs/preferences_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

void ActionMarks::DescribeFields(platform::SceneFields& f) {
  f.Ref("orders_dot", orders_dot);
  f.Ref("recipes_dot", recipes_dot);
  f.Ref("tools_dot", tools_dot);
  f.Ref("cooks_dot", cooks_dot);
  f.Ref("pantry_dot", pantry_dot);
  f.Ref("bankruptcy_dot", bankruptcy_dot);
  f.Ref("pantry_panel", pantry_panel);
  f.Ref("recipes_panel", recipes_panel);
  f.Ref("order_button", order_button);
  f.Ref("order_caption", order_caption);
  f.List("recipe_marks", recipe_marks);
}

void ActionMarks::Start() {
  goal_ = GetComponent<NextGoalHandler>();
  book_ = GetComponent<DishesPanelInfoHandler>();
  Refresh();
}

namespace {

// A panel that is not bound counts as not looked at.
bool LookedAt(const platform::GameObject* panel) { return panel && panel->activeInHierarchy(); }

}  // namespace

ActionMarks::DrawnFrom ActionMarks::Inputs() const {
  DrawnFrom in;
  if (goal_) in.goal = goal_->Inputs();
  in.pantry_looked_at = LookedAt(pantry_panel);
  in.recipes_looked_at = LookedAt(recipes_panel);
  // The first slot's mark stands for the whole page: while it is hidden book_page stays -1, so
  // opening the book counts as a change even on the same page.
  const bool open = !recipe_marks.empty() && recipe_marks[0] &&
                    recipe_marks[0]->gameObject().activeInHierarchy();
  if (open && book_) in.book_page = book_->page;
  return in;
}

void ActionMarks::Update() {
  // A page turned or the book just opened is marked at once, as is any change of the reading.
  if (Inputs() != drawn_from_) Refresh();
}

void ActionMarks::Show(platform::GameObject* dot, bool shown) {
  // Clear rather than hidden, so a dot coming and going repaints only itself.
  if (auto* image = dot ? dot->GetComponent<platform::Image>() : nullptr)
    image->SetColour(shown ? dot_colour : platform::Colour{0, 0, 0, 0});
}

void ActionMarks::Refresh() {
  // Stored before the early return; otherwise, with no goal handler, a snapshot that differs would
  // make Update call Refresh every frame.
  drawn_from_ = Inputs();
  if (!goal_) return;
  const GoalState& s = goal_->Reading();
  // Never below 0, because NewSince takes a negative seen level to mean that none was recorded
  // yet.
  const int32_t hat = std::max(0, prefs().GetInt(kHatLevel));
  const bool new_dish =
      NewSince(state_.run.recipes_seen_level, drawn_from_.recipes_looked_at, hat, true);
  const bool new_product =
      NewSince(state_.run.pantry_seen_level, drawn_from_.pantry_looked_at, hat, false);
  bool points = false;
  // One unspent point and one upgrade below its maximum are enough; points with every upgrade at
  // its maximum light no dot.
  if (const auto* restart = GetComponent<RestartUpgradeHandler>())
    for (int k = 0; k < RestartUpgradeHandler::kUpgrades; ++k)
      points = points || (restart->restart_points_avail >= 1 &&
                          restart->upgr_values[k] < restart->upgr_values_max[k]);
  Show(orders_dot, s.order_ready);
  Show(recipes_dot, s.best_dish >= 0 || new_dish);
  Show(pantry_dot, new_product);
  Show(tools_dot, !s.tools.empty());
  Show(cooks_dot, !s.cooks.empty());
  Show(bankruptcy_dot, points);

  if (order_button) order_button->SetColour(s.order_ready ? order_colour : order_dimmed_colour);
  if (order_caption)
    order_caption->SetDrawnText(
        NumberText(ReadNumberStyle(prefs())).Words("✓  +").General(s.order_reward).shown());
  MarkRecipes(s.best_dish);
}

// Changes `seen` through the reference even though the method is const. With seen 3 and hat 5, a
// dish of level 4 gives true on each call until the player looks; then seen becomes 5 and the
// answer is false. If nothing opened between the two levels, seen stays at 3 and the answer is
// false as well.
bool ActionMarks::NewSince(int32_t& seen, bool looking, int32_t hat, bool dishes) const {
  // A negative value takes the current level, so what is already open at that point is not
  // announced as new.
  if (seen < 0 || looking || seen > hat) seen = hat;  // a bankruptcy lowers the level: seen again
  if (seen == hat) return false;
  if (dishes) {
    if (const auto* d = GetComponent<DishesHandler>())
      for (int32_t level : d->all_dishes_levels)
        if (level > seen && level <= hat) return true;
    return false;
  }
  for (const Product& p : state_.catalogs._all_prods)
    if (p.prod_level > seen && p.prod_level <= hat) return true;
  return false;
}

void ActionMarks::MarkRecipes(int32_t best_dish) {
  const auto* book = book_;
  const auto* dishes = GetComponent<DishesHandler>();
  if (!book || !dishes || drawn_from_.book_page < 0) return;  // drawn while the book is open
  const bool en = prefs().GetString(kLang) == "en";
  const int32_t hat = std::max(0, prefs().GetInt(kHatLevel));
  for (std::size_t slot = 0; slot < recipe_marks.size(); ++slot) {
    platform::Text* mark = recipe_marks[slot];
    if (!mark) continue;
    // Slots count on across pages: if a page had 6 slots, slot 1 of page 2 would be dish 13. The
    // product is taken in 64 bits, so a large page number cannot overflow it.
    const int64_t d = static_cast<int64_t>(book->page) * DishesPanelInfoHandler::kSlotsPerPage +
                      static_cast<int64_t>(slot);
    // Slots past the last dish get a default outlook, so OutlookOf is never asked for a dish that
    // does not exist.
    const CookingOutlook o = d < kDishCount ? OutlookOf(state_.catalogs, *dishes, static_cast<int32_t>(d), hat)
                                            : CookingOutlook{};
    // Tested before the plain cookable case, which would also match the best dish and hide its
    // mark.
    if (o.portions > 0 && d == best_dish) {
      mark->SetText(en ? "★ pays most" : "★ выгоднее всего");
      mark->SetColour(best_colour);
    } else if (o.portions > 0) {
      mark->SetText((en ? "can cook ×" : "можно ×") + std::to_string(o.portions));
      mark->SetColour(cookable_colour);
    } else {
      mark->SetText("");
    }
  }
}

}  // namespace game
