// NextGoalHandler: the line under the header that says what to do now (game/shell/next_goal.h
// chooses it). Four times a second it reads what the player can see (the pantry, the order,
// the money against the shown rows of the tools and the cooks, the level), and draws the goal
// in the player's language and notation. "ShowGoal" 0 (the settings' switch) hides the line.
#pragma once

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

  // How often the line is chosen again, in seconds of game time.
  static constexpr float kRefreshSeconds = 0.25f;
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
  // Draws the line now (or hides it when the setting is off).
  void Refresh();

  static bool Shown(const platform::PreferencesStore& prefs);

 private:
  GoalNames Names(int32_t unlock_level) const;
  KitchenState& state_;
  float timer_ = 0;
};

}  // namespace game
