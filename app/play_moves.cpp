/*
 * Carries out player moves as button presses looked up by scene path in the engine's current
 * scene. Click is the common step: find the object, take its Button, press it, and report false if
 * any of these fails. The panel moves build on it: open a panel from the bottom bar, press inside
 * it, then close it so the next move starts from the main screen. If the opening press fails, the
 * move ends there. Frames run only in CookLargest and GoBankrupt, where the result of a press
 * shows up a frame later.
 */
#include "app/play_moves.h"

#include <string>

#include "game/kitchen/coocking_handler.h"
#include "game/kitchen/dishes_panel_info_handler.h"
#include "game/product_target/test_click_on_object_script.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_fields.h"
#include "platform/ui/button.h"

namespace app {

namespace {
// Indexed by the list number, 0 for tools and 1 for cooks. kUpgradeHandlers and the close button
// picked in BuyInList follow the same order, so they must change together.
constexpr const char* kUpgradeButtons[2] = {"MainScreen/BottomBar/WeaponsButton",
                                           "MainScreen/BottomBar/HelpersButton"};
constexpr const char* kUpgradeHandlers[2] = {"WeaponUpgradeHandler", "HelpersUpgradeHandler"};
}  // namespace

platform::Scene& PlayMoves::scene() { return *table_.engine().scene(); }

bool PlayMoves::TapProduct() {
  auto* target = scene().FindComponent<game::TestClickOnObjectScript>();
  return target && table_.engine().Tap(target->gameObject());
}

bool PlayMoves::Click(std::string_view path) {
  platform::GameObject* obj = scene().Find(path);
  auto* button = obj ? obj->GetComponent<platform::Button>() : nullptr;
  return button && button->Click();
}

bool PlayMoves::ClickField(std::string_view component, std::string_view field, std::size_t index) {
  platform::Component* c = scene().FindComponent(component);
  // Checked before Get, so a row past the end is a plain false. A negative row from BuyInList
  // becomes a huge index in the cast and fails here too.
  if (!c || !c->fields().Has(field) || index >= c->fields().Size(field)) return false;
  platform::GameObject* obj = c->fields().Get(field, index);
  auto* button = obj ? obj->GetComponent<platform::Button>() : nullptr;
  return button && button->Click();
}

bool PlayMoves::BuyInList(int list, int row) {
  if (!Click(kUpgradeButtons[list])) return false;  // the bar button is not there yet
  const bool pressed = ClickField(kUpgradeHandlers[list], "upgr_buttons", static_cast<std::size_t>(row));
  // The list's own close button (the bar button would toggle it the same way).
  Click(list == 0 ? "WeaponsPanel/CloseButton" : "HelpersPanel/CloseButton");
  return pressed;
}

int PlayMoves::CookLargest(int dish) {
  if (!Click("MainScreen/BottomBar/RecipesButton")) return 0;
  auto* book = scene().FindComponent<game::DishesPanelInfoHandler>();
  // Pages count from 0 but slot names from 1: dish 0 is DishSlot1 of page 0, and dish
  // kSlotsPerPage is DishSlot1 of page 1.
  const int page = dish / game::DishesPanelInfoHandler::kSlotsPerPage;
  // The shorter way round the pages, as a player would turn them.
  for (int guard = 0; book && book->page != page && guard < 20; ++guard)
    Click(book->page < page ? "RecipesPanel/NextPageButton" : "RecipesPanel/PrevPageButton");
  // The page loop can also end through its guard of 20 turns, so the page is compared once more
  // before a slot is pressed. Without that, the slot number could pick a dish from another page.
  int cooked = 0;
  if (book && book->page == page &&
      Click("RecipesPanel/DishSlot" +
            std::to_string(dish % game::DishesPanelInfoHandler::kSlotsPerPage + 1))) {
    table_.Frames(1);  // the station draws the dish and enables its buttons in its next frame
    for (int i = 3; i >= 0 && cooked == 0; --i) {
      const int amount = game::CoockingHandler::kButtonAmounts[i];
      if (Click("CoockingPanel/CoockButton" + std::to_string(amount))) cooked = amount;
    }
    Click("CoockingPanel/CloseButton");
  } else {
    Click("RecipesPanel/CloseButton");
  }
  return cooked;
}

bool PlayMoves::PressOrder() {
  if (!Click("MainScreen/BottomBar/OrdersButton")) return false;
  const bool pressed = Click("OrdersPanel/OrderButton");
  Click("OrdersPanel/CloseButton");
  return pressed;
}

bool PlayMoves::GoBankrupt() {
  if (!Click("MainScreen/BottomBar/BankruptcyButton")) return false;
  if (!Click("BankruptcyPanel/BankruptButton") || !Click("BankruptcyPanel/SurePanel/Card/OkButton")) {
    Click("BankruptcyPanel/CloseButton");
    return false;
  }
  table_.Frames(1);  // the reload is carried out at the end of the frame
  return true;
}

bool PlayMoves::CloseOfflinePanel() {
  platform::GameObject* panel = scene().Find("Popups/OfflinePanel");
  return panel && panel->activeInHierarchy() && Click("Popups/OfflinePanel/CloseButton");
}

bool PlayMoves::SpendRestartPoints(int k, int times) {
  if (!Click("MainScreen/BottomBar/BankruptcyButton")) return false;
  const std::string plus = "BankruptcyPanel/Upgrade" + std::to_string(k) + "/PlusButton";
  bool pressed = true;
  // Stops at the first refused press. Presses that landed before it stay, so false can still mean
  // that some points were spent.
  for (int i = 0; i < times && pressed; ++i) pressed = Click(plus);
  Click("BankruptcyPanel/CloseButton");
  return pressed;
}

}  // namespace app
