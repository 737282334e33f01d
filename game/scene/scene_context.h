// SceneContext: what the SampleScene builder hands to each area of the scene. The skeleton in
// sample_scene.cpp makes the top-level objects in draw order and calls the area builders in a
// fixed order; each area adds its components and widgets under the objects named here.
//
// Order matters twice: components on `manager` Awake and Start in the order the areas add them,
// and components on other objects follow the tree (depth first), after every manager component.
#pragma once

#include <string>
#include <vector>

#include "game/kitchen_state.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"

namespace game {

struct SceneOptions {
  bool dev_tools = false;   // --dev: the developer tools and the D key
  bool is_iphone = false;   // the ad placements ask; the desktop game is never one
  // The game's identifier at the ad service (--ad-game-id or TAPKITCHEN_AD_GAME_ID, checked by
  // the app: seven decimal digits).
  std::string ad_game_id = "1234567";
  // What hits and level-ups look like (floating numbers, bursts, the hit-point bar, the
  // flourish); off, the game plays exactly the same without them.
  bool effects = true;
  // The system asks for less motion (a browser's prefers-reduced-motion): the hit effects are
  // still marks unless the player's setting says otherwise.
  bool system_reduces_motion = false;
  // The game's version, shown small at the foot of the settings panel; empty: not shown.
  std::string version;
};

struct SceneContext {
  SceneContext(platform::Scene& built, KitchenState& run_state, const SceneOptions& scene_options)
      : scene(&built), state(run_state), options(scene_options) {}

  platform::Scene* scene = nullptr;
  // The kitchen's state of this run: the components that read or change it hold it by
  // reference; it outlives the scene.
  KitchenState& state;
  SceneOptions options;

  // Logic components that work together live here (they look each other up on their object).
  platform::GameObject* manager = nullptr;
  // The main screen under every panel: product, money, level, language and panel buttons.
  platform::GameObject* main_screen = nullptr;
  // Main panels, addressed by PanelsController.SetPanel(index).
  std::vector<platform::GameObject*> main_panels;
  // Named main panels (also in main_panels at their index).
  platform::GameObject* recipes_panel = nullptr;   // index 0: the recipe book
  platform::GameObject* cooking_panel = nullptr;   // index 1: "CoockingPanel", the station + menu
  platform::GameObject* pantry_panel = nullptr;    // index 2: the pantry
  platform::GameObject* orders_panel = nullptr;    // index 3: the orders
  platform::GameObject* bankruptcy_panel = nullptr;  // index 4: bankruptcy upgrades
  platform::GameObject* settings_panel = nullptr;    // index 5: settings and statistics
  // The backdrop behind an open upgrade panel, and the upgrade panels.
  platform::GameObject* blur_panel = nullptr;
  std::vector<platform::GameObject*> upgrade_panels;
  platform::GameObject* weapons_panel = nullptr;   // upgrade panel 0
  platform::GameObject* helpers_panel = nullptr;   // upgrade panel 1
  // Pop-ups above everything: offline earnings, the bonus button, developer tools.
  platform::GameObject* popups = nullptr;
  platform::GameObject* dev_panel = nullptr;       // only with options.dev_tools
};

// The area builders, called in this order by BuildSampleScene.
void BuildDataArea(SceneContext& ctx);        // StatsSaver, ProductsHandler, DishesHandler
void BuildAdsArea(SceneContext& ctx);         // AdsInitializer, ShowInterstitial, WathVideo
void BuildStatsArea(SceneContext& ctx);       // the five combat stat handlers
void BuildBonusArea(SceneContext& ctx);       // BonusHandler, its button and badge
void BuildEconomyArea(SceneContext& ctx);     // MoneyHandler, weapons, helpers, milestones
void BuildKitchenArea(SceneContext& ctx);     // level, recipe book, station, orders, pantry, menu
void BuildBankruptcyArea(SceneContext& ctx);  // RestartUpgradeHandler, RestartTextHandler
void BuildShellArea(SceneContext& ctx);       // PanelsController, slider, tutorial, dev tools
void BuildTargetArea(SceneContext& ctx);      // the product (TestClickOnObjectScript), offline panel
void BuildLanguageArea(SceneContext& ctx);    // LangChanger (starts after the product target)
void BuildSettingsArea(SceneContext& ctx);    // the gear, SettingsHandler, StatisticsHandler, hint
void BuildGoalArea(SceneContext& ctx);        // NextGoalHandler and the goal line under the header
void BuildWarningArea(SceneContext& ctx);     // SaveWarning: the label shown while saves fail
void BuildEffectsArea(SceneContext& ctx);     // HitEffects, LevelUpFlourish (only shows)
void BuildSoundArea(SceneContext& ctx);       // SoundCues and their sources (only sounds)
void BuildKeyboardArea(SceneContext& ctx);    // KeyboardShortcuts and the list of keys (last)
// Then, on the whole scene: what keeps to which edge of a screen taller than the canvas.
void FollowScreenEdges(SceneContext& ctx);

}  // namespace game
