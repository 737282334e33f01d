// NextGoalHandler: the line under the header that says what to do now (game/shell/next_goal.h
// chooses it). It reads what the player can see (the pantry, the order, the money against the
// shown rows of the tools and the cooks, the level), and draws the goal in the player's language
// and notation, again in the frame any of that changes (the kitchen state's change count, and
// whether the bar shows the tools and the cooks), not on a clock. "ShowGoal" 0 (the settings'
// switch) hides the line.
#pragma once

#include <optional>

#include "game/kitchen_state.h"
#include "game/shell/next_goal.h"
#include "platform/engine/component.h"

namespace platform { class GameObject; class PreferencesStore; class Text; }

namespace game {

class TestClickOnObjectScript;

class NextGoalHandler final : public platform::Component {
  TK_COMPONENT(NextGoalHandler)
 public:
  explicit NextGoalHandler(KitchenState& state) : state_(state) {}

  // The taps a second a player gives, to weigh a tool's tap damage against a cook's hits.
  static constexpr double kTapsPerSecond = 1;

  platform::GameObject* goal_line = nullptr;  // the line's object (hidden when switched off)
  platform::Text* goal_text = nullptr;
  // The bar's buttons of the tools and the cooks: a purchase is a goal once they are shown.
  platform::GameObject* tools_button = nullptr;
  platform::GameObject* cooks_button = nullptr;
  TestClickOnObjectScript* product_target = nullptr;  // the product: its hit points

  void Start() override;
  void Update() override;
  void DescribeFields(platform::SceneFields& f) override;

  // What the player can see now, and the goal chosen from it.
  GoalState Gather() const;
  NextGoal Current() const { return ChooseNextGoal(Gather()); }
  // Gather's reading, taken again only once Inputs() moved since it was taken: the line and the
  // action marks draw from one reading a change.
  const GoalState& Reading();
  // Draws the line now (or hides it when the setting is off).
  void Refresh();

  static bool Shown(const platform::PreferencesStore& prefs);

  // What the line is drawn from, apart from what the change count stands for.
  struct DrawnFrom {
    uint64_t changes = 0;  // KitchenRedraw::guidance
    bool tools_shown = false;
    bool cooks_shown = false;
    bool operator==(const DrawnFrom&) const = default;
  };
  DrawnFrom Inputs() const;

 private:
  GoalNames Names(int32_t unlock_level) const;
  KitchenState& state_;
  DrawnFrom drawn_from_;
  GoalState reading_;
  std::optional<DrawnFrom> read_from_;
};

}  // namespace game
