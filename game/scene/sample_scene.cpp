/*
 * Builds the whole scene each time the engine loads it, from a callback that RegisterSampleScene
 * leaves with the engine. BuildSampleScene first makes the top-level objects and notes them in a
 * SceneContext, then passes that context through the area builders, which hang widgets and
 * components on those objects. The context is a local, so it lasts only for the build.
 */
#include "game/scene/sample_scene.h"

#include "game/scene/widgets.h"

namespace game {

using platform::GameObject;

void BuildSampleScene(platform::Scene& scene, KitchenState& state, const SceneOptions& options) {
  SceneContext ctx(scene, state, options);
  GameObject& root = scene.root();

  // Top-level objects in draw order (later ones cover earlier ones).
  ctx.manager = &root.AddChild("GameManager");
  ctx.main_screen = &MakePanel(root, "MainScreen", 0, 0, platform::kCanvasWidth,
                               platform::kCanvasHeight, theme::kBackground);
  ctx.recipes_panel = &MakeScreenPanel(root, "RecipesPanel");
  ctx.cooking_panel = &MakeScreenPanel(root, "CoockingPanel");
  ctx.pantry_panel = &MakeScreenPanel(root, "PantryPanel");
  ctx.orders_panel = &MakeScreenPanel(root, "OrdersPanel");
  ctx.bankruptcy_panel = &MakeScreenPanel(root, "BankruptcyPanel");
  ctx.settings_panel = &MakeScreenPanel(root, "SettingsPanel");
  // The position here is the index that SetPanel takes, so reordering the list changes which panel
  // a button opens.
  ctx.main_panels = {ctx.recipes_panel, ctx.cooking_panel, ctx.pantry_panel, ctx.orders_panel,
                     ctx.bankruptcy_panel, ctx.settings_panel};
  // Made after the main panels and before the upgrade panels, so it covers the former and lies
  // behind the latter.
  ctx.blur_panel = &MakePanel(root, "BlurPanel", 0, 0, platform::kCanvasWidth,
                              platform::kCanvasHeight, theme::kBlur);
  ctx.weapons_panel = &MakeUpgradePanel(root, "WeaponsPanel");
  ctx.helpers_panel = &MakeUpgradePanel(root, "HelpersPanel");
  ctx.upgrade_panels = {ctx.weapons_panel, ctx.helpers_panel};
  ctx.popups = &root.AddChild("Popups");
  ctx.popups->SetRect(0, 0, platform::kCanvasWidth, platform::kCanvasHeight);
  if (options.dev_tools) ctx.dev_panel = &MakeScreenPanel(*ctx.popups, "DevPanel");

  // The areas dereference the pointers set above, so the skeleton must be complete before the
  // first of them runs.
  BuildDataArea(ctx);
  BuildAdsArea(ctx);
  BuildStatsArea(ctx);
  BuildBonusArea(ctx);
  BuildEconomyArea(ctx);
  BuildKitchenArea(ctx);
  BuildBankruptcyArea(ctx);
  BuildShellArea(ctx);
  BuildTargetArea(ctx);
  BuildLanguageArea(ctx);
  BuildSettingsArea(ctx);
  BuildGoalArea(ctx);
  BuildWarningArea(ctx);
  BuildEffectsArea(ctx);
  BuildSoundArea(ctx);
  BuildKeyboardArea(ctx);
  // The pop-up bonus button last on the main screen: over the product, under every panel.
  if (GameObject* bonus = ctx.main_screen->Find("BonusButton")) bonus->SetAsLastSibling();
  FollowScreenEdges(ctx);
}

void RegisterSampleScene(platform::Engine& engine, KitchenState& state, SceneOptions options) {
  // The options are copied because the parameter is gone by the time a scene loads; the state is
  // shared by reference, so a reload continues the same run.
  engine.RegisterScene(kSampleScene, [&state, options](platform::Scene& scene) {
    BuildSampleScene(scene, state, options);
  });
}

}  // namespace game
