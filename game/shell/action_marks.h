// ActionMarks: what can be done now, marked where the player looks. From the same reading of the
// game as the next goal (NextGoalHandler::Gather), drawn again in the frame that reading or where
// the player looks changes (the pantry or the book opened, a page turned), not on a clock:
//   - a dot on a bottom-bar button whose panel holds something to do or new: the order can be
//     filled; a dish can be cooked, or one opened since the book was last looked at; a product
//     opened since the pantry was last looked at; a shown tool or cook is affordable; a restart
//     point to spend;
//   - the order's ✓ dimmed until the order can be filled, with the reward beside it;
//   - on the recipe book's page, the dishes the pantry can cook (with the largest amount) and
//     the one that pays most.
#pragma once

#include <vector>

#include "game/kitchen_state.h"
#include "game/shell/next_goal_handler.h"
#include "platform/engine/component.h"
#include "platform/ui/colour.h"

namespace platform { class GameObject; class Image; class Text; }

namespace game {

class DishesPanelInfoHandler;

class ActionMarks final : public platform::Component {
  TK_COMPONENT(ActionMarks)
 public:
  explicit ActionMarks(KitchenState& state) : state_(state) {}

  platform::GameObject* orders_dot = nullptr;
  platform::GameObject* recipes_dot = nullptr;
  platform::GameObject* tools_dot = nullptr;
  platform::GameObject* cooks_dot = nullptr;
  platform::GameObject* pantry_dot = nullptr;
  platform::GameObject* bankruptcy_dot = nullptr;
  // Where looking clears what is new.
  platform::GameObject* pantry_panel = nullptr;
  platform::GameObject* recipes_panel = nullptr;
  platform::Colour dot_colour;  // a dot that is shown; one with nothing to say is clear
  // The order's button, its caption and its colours while it can be filled or not.
  platform::Image* order_button = nullptr;
  platform::Text* order_caption = nullptr;
  platform::Colour order_colour;
  platform::Colour order_dimmed_colour;
  // One mark per slot of the recipe book, and their colours.
  std::vector<platform::Text*> recipe_marks;
  platform::Colour cookable_colour;
  platform::Colour best_colour;

  void Start() override;
  void Update() override;
  void DescribeFields(platform::SceneFields& f) override;
  void Refresh();

 private:
  // What the marks are drawn from: the goal's reading, and where the player looks.
  struct DrawnFrom {
    NextGoalHandler::DrawnFrom goal;
    bool pantry_looked_at = false;
    bool recipes_looked_at = false;
    int32_t book_page = -1;  // -1 while the book is closed
    bool operator==(const DrawnFrom&) const = default;
  };
  DrawnFrom Inputs() const;
  void MarkRecipes(int32_t best_dish);
  void Show(platform::GameObject* dot, bool shown);
  // Whether something opened above `seen` up to the level now (updating `seen` while looked at).
  bool NewSince(int32_t& seen, bool looking, int32_t hat, bool dishes) const;
  KitchenState& state_;
  NextGoalHandler* goal_ = nullptr;
  const DishesPanelInfoHandler* book_ = nullptr;
  DrawnFrom drawn_from_;
};

}  // namespace game
