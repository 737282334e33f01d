// The keys: KeyboardShortcuts on GameManager, told which panels cover which (topmost first) and
// which button closes or confirms each, the bottom bar's buttons by place, and the list of keys
// (F1 or ?) under Popups.
#include <string>

#include "game/scene/scene_context.h"
#include "game/scene/widgets.h"
#include "game/shell/keyboard_shortcuts.h"
#include "game/shell/localized_label.h"

namespace game {

using platform::GameObject;

namespace {

// Returns null when the root is null, the path is not found or the object has no Button, so
// callers can pass on the result of a lookup without checking it first.
platform::Button* ButtonAt(GameObject* root, const char* path) {
  GameObject* o = root ? root->Find(path) : nullptr;
  return o ? o->GetComponent<platform::Button>() : nullptr;
}

// Builds the list of keys, hidden at first, with both languages given to its labels. Its close
// button gets its action in BuildKeyboardArea.
GameObject& BuildKeysHelp(SceneContext& ctx) {
  GameObject& panel = MakePanel(*ctx.popups, "KeysHelp", 40, 300, 460, 300, theme::kPanel);
  panel.GetComponent<platform::Image>()->corner_radius = 16;
  auto& title = MakeLabel(panel, "Title", 20, 14, 340, 56, "Клавиши", 30, theme::kText,
                          platform::TextAlign::Left);
  title.bold = true;
  title.gameObject().AddComponent<LocalizedLabel>("Клавиши", "Keys");
  MakeCloseButton(panel, "", 0);
  static constexpr const char* kRu =
      "Esc — закрыть панель\nEnter — подтвердить\n1–6 — кнопки внизу экрана\nF1 или ? — эта подсказка";
  static constexpr const char* kEn =
      "Esc — close the panel\nEnter — confirm\n1–6 — the buttons at the bottom\nF1 or ? — this list";
  auto& list = MakeLabel(panel, "List", 24, 84, 412, 190, kRu, 24, theme::kText,
                         platform::TextAlign::Left);
  list.gameObject().AddComponent<LocalizedLabel>(kRu, kEn);
  panel.SetActive(false);
  return panel;
}

}  // namespace

// Looks up panels and buttons that the other areas have made, by name, so it has to run after
// them. An optional panel that is absent gets no layer.
void BuildKeyboardArea(SceneContext& ctx) {
  auto& keys = ctx.manager->AddComponent<KeyboardShortcuts>();
  GameObject& help = BuildKeysHelp(ctx);
  auto* help_close = ButtonAt(&help, "CloseButton");
  // The lambda keeps its own copy of the panel's address, so it does not depend on the local
  // reference after this function returns.
  help_close->AddListener([h = &help] { h->SetActive(false); });
  keys.help = &help;

  using Layer = KeyboardShortcuts::Layer;
  // The order of the push_back calls is the order of cover, so the help, which comes first, counts
  // as lying above the rest. A new panel has to be inserted at its place, not at the end.
  keys.layers.push_back(Layer{&help, help_close, nullptr, true});
  if (ctx.dev_panel)
    keys.layers.push_back(Layer{ctx.dev_panel, ButtonAt(ctx.popups, "DevToggle"), nullptr, false});
  if (GameObject* offline = ctx.popups->Find("OfflinePanel")) {
    // One button serves as both the closing and the confirming one, so either key leads to the
    // same result.
    platform::Button* ok = ButtonAt(offline, "CloseButton");
    keys.layers.push_back(Layer{offline, ok, ok, true});
  }
  // Walked backwards, because the layers run from the topmost down: the last panel of the list
  // comes first.
  for (auto it = ctx.upgrade_panels.rbegin(); it != ctx.upgrade_panels.rend(); ++it)
    keys.layers.push_back(Layer{*it, ButtonAt(*it, "CloseButton"), nullptr, false});
  // The bankruptcy's confirmation lies on its panel, above the other main panels.
  if (GameObject* sure = ctx.bankruptcy_panel->Find("SurePanel"))
    keys.layers.push_back(
        Layer{sure, ButtonAt(sure, "Card/RejectButton"), ButtonAt(sure, "Card/OkButton"), true});
  for (auto it = ctx.main_panels.rbegin(); it != ctx.main_panels.rend(); ++it)
    keys.layers.push_back(Layer{*it, ButtonAt(*it, "CloseButton"), nullptr, false});

  // The place in this list is the place on the bar, left to right for the keys 1 to 6. A button
  // that is not found is stored as null, which keeps the later ones at their numbers.
  for (const char* name : {"OrdersButton", "RecipesButton", "PantryButton", "WeaponsButton",
                           "HelpersButton", "BankruptcyButton"})
    keys.bar_buttons.push_back(ButtonAt(ctx.main_screen, (std::string("BottomBar/") + name).c_str()));
}

}  // namespace game
