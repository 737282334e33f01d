// The screen shell: PanelsController and TrainingHandler on GameManager, the bottom bar of the
// main screen with a button for every panel, the swipe that slides the cooking panel's menu
// drawer, and (with --dev only) the developer tools.
//
// The tutorial reveals five of the bar's buttons as the player gets on, so a new player meets one
// thing at a time: at first only the orders (what the kitchen is asked for) and the product;
// the first destroyed product brings the recipe book and the pantry (panels 3 and 4); the first
// cooked portion brings the kitchen tools and the cooks (0 and 1); more than 99 portions bring
// bankruptcy (2).
#include <string>

#include "game/scene/scene_context.h"
#include "game/scene/widgets.h"
#include "game/shell/ah_save.h"
#include "game/shell/cheat_handler.h"
#include "game/shell/delete_player_preffs.h"
#include "game/shell/localized_label.h"
#include "game/shell/panel_slider_controller.h"
#include "game/shell/test_overflow.h"
#include "game/shell/panels_controller.h"
#include "game/shell/training_handler.h"
#include "platform/engine/scene_fields.h"

namespace game {

using platform::GameObject;

namespace {

constexpr float kBarTop = 800;
constexpr float kBarSlot = 90;  // six slots across the 540 units

// A bar button: an emoji above its caption in the player's language.
platform::Button& BarButton(GameObject& bar, std::string name, int slot, const char* emoji,
                            PanelName caption_words, const char* operation, int arg) {
  const char* ru = caption_words.ru;
  const char* en = caption_words.en;
  auto& b = MakeButton(bar, std::move(name), 3 + slot * kBarSlot, 8, kBarSlot - 6, 144, {},
                       std::string(operation), arg, theme::kButton);
  GameObject& o = b.gameObject();
  MakeImage(o, "Icon", (kBarSlot - 6 - 64) / 2, 18, 64, 64, emoji);
  auto& caption = MakeLabel(o, "Text", 0, 92, kBarSlot - 6, 32, ru, 15, theme::kTextLight);
  caption.gameObject().AddComponent<LocalizedLabel>(ru, en);
  return b;
}

void BuildBottomBar(SceneContext& ctx, TrainingHandler& training) {
  GameObject& bar = MakePanel(*ctx.main_screen, "BottomBar", 0, kBarTop, platform::kCanvasWidth,
                              platform::kCanvasHeight - kBarTop, theme::kPanelDark);
  constexpr const char* kSetPanel = "PanelsController.SetPanel";
  constexpr const char* kSetUpgrade = "PanelsController.SetUpgradePanel";
  BarButton(bar, "OrdersButton", 0, "emoji:1F4CB", names::kOrders, kSetPanel, 3);
  auto& recipes = BarButton(bar, "RecipesButton", 1, "emoji:1F4D6", names::kRecipes, kSetPanel, 0);
  auto& pantry = BarButton(bar, "PantryButton", 2, "emoji:1F9FA", names::kPantry, kSetPanel, 2);
  auto& weapons = BarButton(bar, "WeaponsButton", 3, "emoji:1F52A", names::kTools, kSetUpgrade, 0);
  auto& helpers = BarButton(bar, "HelpersButton", 4, "emoji:1F9D1", names::kHelpers, kSetUpgrade, 1);
  auto& bankrupt =
      BarButton(bar, "BankruptcyButton", 5, "emoji:1F4B8", names::kBankruptcy, kSetPanel, 4);

  for (platform::Button* b : {&weapons, &helpers, &bankrupt, &recipes, &pantry})
    training.fields().Append("panels", b->gameObject());
}

// The swipe: drags anywhere on the cooking panel (its rows and pictures pass them on) slide the
// menu drawer that the kitchen put at its bottom.
void BuildSwipe(SceneContext& ctx) {
  GameObject& panel = *ctx.cooking_panel;
  auto& slider = panel.AddComponent<PanelSliderController>();
  if (GameObject* drawer = panel.Find("CoockingMenu")) slider.fields().Set("coocking_panel", *drawer);
  auto& hint = MakeLabel(panel, "SwipeHint", 20, 20, 430, 40, "⇆ меню", 18, theme::kText,
                         platform::TextAlign::Left);
  hint.gameObject().AddComponent<LocalizedLabel>("⇆ меню", "⇆ menu");
}

void BuildDevTools(SceneContext& ctx) {
  GameObject& panel = *ctx.dev_panel;
  auto& cheat = ctx.manager->AddComponent<CheatHandler>(ctx.state);
  ctx.manager->AddComponent<DeletePlayerPreffs>();
  ctx.manager->AddComponent<AHSave>();
  ctx.manager->AddComponent<TestOverflow>();

  auto localize = [](GameObject& o, const char* ru, const char* en) {
    o.AddComponent<LocalizedLabel>(ru, en);
  };
  auto caption = [&localize](platform::Button& b, const char* ru, const char* en) {
    localize(*b.gameObject().Find("Text"), ru, en);
  };
  auto& title = MakeLabel(panel, "Title", 20, 130, 500, 44, {}, 28, theme::kText);
  localize(title.gameObject(), "Инструменты разработчика", "Developer tools");
  auto& id = MakeInputField(panel, "ProdIdField", 20, 190, 240, 56, "id (0-27)");
  auto& count = MakeInputField(panel, "ProdCountField", 280, 190, 240, 56);
  localize(count.gameObject(), "количество", "amount");
  cheat.fields().Set("prod_id_field", id.gameObject());
  cheat.fields().Set("prod_count_field", count.gameObject());
  caption(MakeButton(panel, "GetProdButton", 20, 260, 500, 60, " ",
                     std::string("CheatHandler.GetProd")),
          "Получить продукт", "Get product");
  MakeButton(panel, "IncrAButton", 20, 340, 500, 60, "A + 1", std::string("TestOverflow.IncrA"),
             std::nullopt, theme::kButtonAlt);
  caption(MakeButton(panel, "DeletePlPButton", 20, 420, 500, 60, " ",
                     std::string("DeletePlayerPreffs.DeletePlP"), std::nullopt,
                     platform::Colour::Rgb(190, 40, 40)),
          "Удалить все сохранённые ключи", "Delete every saved key");

  // A small toggle above everything, left of the bar, opens and closes the tools.
  auto& toggle = MakeButton(*ctx.popups, "DevToggle", 6, 756, 56, 36, "DEV", std::nullopt,
                            std::nullopt, theme::kPanelDark);
  toggle.AddListener([p = &panel] { p->SetActive(!p->activeSelf()); });
}

}  // namespace

void BuildShellArea(SceneContext& ctx) {
  auto& panels = ctx.manager->AddComponent<PanelsController>(ctx.state);
  for (GameObject* p : ctx.main_panels) panels.fields().Append("panels", *p);
  for (GameObject* p : ctx.upgrade_panels) panels.fields().Append("upgrade_panels", *p);
  panels.fields().Set("blur_panel", *ctx.blur_panel);

  auto& training = ctx.manager->AddComponent<TrainingHandler>();
  BuildBottomBar(ctx, training);
  BuildSwipe(ctx);
  if (ctx.options.dev_tools && ctx.dev_panel) BuildDevTools(ctx);
}

}  // namespace game
