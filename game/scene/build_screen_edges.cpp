// How the scene takes up a screen taller than its 960 canvas units (a phone of 9:19.5 or 9:21 on
// the page; Engine::canvas_height): the main screen, the full-screen panels and the backdrops
// stretch to the bottom edge, the bottom bar and the controls at the foot of a panel keep to it,
// the product and what covers the middle stay centred, and the header and everything else keep
// to the top. One table of paths; an object the scene lacks (the developer tools without --dev)
// is passed over. On a 960-tall canvas none of it moves anything.
#include "game/scene/scene_context.h"

namespace game {

namespace {

struct Edge {
  const char* path;
  float top, bottom;  // RectTransform::follow_top, follow_bottom
};

constexpr float kCentre = 0.5f;

constexpr Edge kEdges[] = {
    // The main screen: its background to the bottom, the product in the middle, the bar below.
    {"MainScreen", 0, 1},
    {"MainScreen/Effects", 0, 1},
    {"MainScreen/BonusAreaLeftUpper", kCentre, kCentre},
    {"MainScreen/BonusAreaRightDown", kCentre, kCentre},
    {"MainScreen/BonusButton", kCentre, kCentre},
    {"MainScreen/TapHint", kCentre, kCentre},
    {"MainScreen/ProductName", kCentre, kCentre},
    {"MainScreen/Product", kCentre, kCentre},
    {"MainScreen/ProductHpBar", kCentre, kCentre},
    {"MainScreen/ProductHp", kCentre, kCentre},
    {"MainScreen/StrengthText", kCentre, kCentre},
    {"MainScreen/SaveWarningText", kCentre, kCentre},
    {"MainScreen/BottomBar", 1, 1},
    // The full-screen panels: their lists from the top, their foot on the bottom edge.
    {"RecipesPanel", 0, 1},
    {"RecipesPanel/PrevPageButton", 1, 1},
    {"RecipesPanel/PageText", 1, 1},
    {"RecipesPanel/NextPageButton", 1, 1},
    {"CoockingPanel", 0, 1},
    {"CoockingPanel/CoockingMenu", 1, 1},
    {"PantryPanel", 0, 1},
    {"OrdersPanel", 0, 1},
    {"OrdersPanel/OrderButton", 1, 1},
    {"BankruptcyPanel", 0, 1},
    {"BankruptcyPanel/SurePanel", 0, 1},
    {"SettingsPanel", 0, 1},
    // The backdrop of the upgrade panels, which stay centred over it.
    {"BlurPanel", 0, 1},
    {"WeaponsPanel", kCentre, kCentre},
    {"HelpersPanel", kCentre, kCentre},
    // What pops up over everything.
    {"Popups", 0, 1},
    {"Popups/DevPanel", 0, 1},
    {"Popups/DevToggle", 1, 1},
    {"Popups/OfflinePanel", 0, 1},
    {"Popups/SetAsidePanel", 0, 1},
    {"Popups/LevelUpFlourish", 0, 1},
    {"Popups/LevelUpFlourish/Banner", kCentre, kCentre},
    {"Popups/KeysHelp", kCentre, kCentre},
};

}  // namespace

void FollowScreenEdges(SceneContext& ctx) {
  for (const Edge& e : kEdges) {
    platform::GameObject* o = ctx.scene->Find(e.path);
    if (!o) continue;
    o->rect().follow_top = e.top;
    o->rect().follow_bottom = e.bottom;
  }
  // The offline summary's box, the set-aside save's notice and the bankruptcy's question stay in
  // the middle of their backdrops.
  for (const char* backdrop : {"Popups/OfflinePanel", "Popups/SetAsidePanel", "BankruptcyPanel/SurePanel"})
    if (platform::GameObject* o = ctx.scene->Find(backdrop))
      for (const auto& child : o->children()) child->rect().follow_top = child->rect().follow_bottom = kCentre;
}

}  // namespace game
