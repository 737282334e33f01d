// The kitchen's part of the SampleScene: the hat level on the main screen, the recipe book
// (main panel 0), the cooking station with its menu strip (main panel 1, "CoockingPanel"), the
// pantry (main panel 2) and the orders (main panel 3). The six kitchen components sit on
// GameManager with the registry, the catalogs and the money, which they look up there.
#include <string>

#include "game/data/pictures.h"
#include "game/kitchen/coocking_handler.h"
#include "game/kitchen/coocking_level_handler.h"
#include "game/kitchen/dishes_panel_info_handler.h"
#include "game/kitchen/menu_panel_handler.h"
#include "game/kitchen/orders_handler.h"
#include "game/kitchen/product_panel_info_handler.h"
#include "game/scene/scene_context.h"
#include "game/scene/widgets.h"
#include "platform/engine/scene_fields.h"

namespace game {

using platform::GameObject;
using platform::TextAlign;

namespace {

// Eight rows at a pitch of 84 starting from 100 put the last one at 688 to 764, clear of the
// button at 800. A ninth would end at 848 and run under it.
constexpr int kOrderLines = 8;
// The last of eight rows runs from 614 to 660, just above the cooking buttons at 678, so a ninth
// has no room.
constexpr int kIngredientSlots = 8;
constexpr int kMenuColumns = 12;

// The field name is plain text, so the compiler can't catch a misspelling. It has to match the
// name the component uses.
void Set(platform::Component& c, std::string_view field, GameObject& obj) {
  c.fields().Set(field, obj);
}
// Adds to the end of a list field, so the order of the calls fixes each object's index.
void Append(platform::Component& c, std::string_view field, GameObject& obj) {
  c.fields().Append(field, obj);
}

void BuildHatLevel(SceneContext& ctx, CoockingLevelHandler& clh) {
  auto& text = MakeLabel(*ctx.main_screen, "HatLevelText", 215, 20, 170, 36, {}, 24, theme::kText);
  text.bold = true;
  auto& slider = MakeSlider(*ctx.main_screen, "HatLevelSlider", 215, 62, 170, 20);
  Set(clh, "hat_lvl_text", text.gameObject());
  Set(clh, "hat_lvl_slider", slider.gameObject());
}

// The same slots serve every page, so they are built once and without contents; the handler fills
// them through the lists below. With a pitch of 150 from 96, five slots end at 836, above the page
// buttons at 860; a sixth would overlap them.
void BuildRecipeBook(SceneContext& ctx, DishesPanelInfoHandler& book) {
  GameObject& panel = *ctx.recipes_panel;
  MakePanelTitle(panel, "emoji:1F4D6", names::kRecipes.ru, names::kRecipes.en);
  MakeCloseButton(panel);
  for (int j = 0; j < DishesPanelInfoHandler::kSlotsPerPage; ++j) {
    const float y = 96 + j * 150.0f;
    // The slot is the button that opens the station on its dish.
    auto& slot = MakeButton(panel, "DishSlot" + std::to_string(j + 1), 20, y, 500, 140, {},
                            "PanelsController.OpenCoockingPanelFromRecipes", j, theme::kRow);
    // Everything below is a child of the slot's button, so its coordinates count from the slot's
    // corner and one active flag hides the whole slot.
    GameObject& s = slot.gameObject();
    auto& image = MakeImage(s, "DishImage", 10, 10, 120, 120);
    auto& name = MakeLabel(s, "DishName", 140, 8, 350, 34, {}, 24, theme::kText, TextAlign::Left);
    name.bold = true;
    // The portions on hand beside a plate, the price of a portion beside a coin.
    MakeImage(s, "AmountIcon", 140, 52, 26, 26, "emoji:1F37D");
    auto& amount = MakeLabel(s, "DishAmount", 172, 50, 138, 30, {}, 20, theme::kText, TextAlign::Left);
    MakeImage(s, "PriceIcon", 320, 52, 26, 26, kCoinPicture);
    auto& price = MakeLabel(s, "DishPrice", 352, 50, 138, 30, {}, 20, theme::kText, TextAlign::Left);
    auto& exp = MakeLabel(s, "DishExp", 140, 92, 170, 30, {}, 20, theme::kText, TextAlign::Left);
    auto& bonus = MakeLabel(s, "DishBonus", 320, 92, 170, 30, {}, 20, theme::kButtonAlt,
                            TextAlign::Left);
    // The lock overlay covers the whole slot while the dish is locked.
    GameObject& lock = MakePanel(s, "LockPanel", 0, 0, 500, 140, theme::kLock);
    auto& lock_text = MakeLabel(lock, "LockText", 0, 0, 500, 140, {}, 26, theme::kTextLight);

    // Parallel lists: each pass adds exactly one entry to every list, so index j means the same
    // slot in all of them. Skipping an append for one slot would shift the later entries of that
    // list onto the wrong slots.
    Append(book, "dish_panels", s);
    Append(book, "dish_images", image.gameObject());
    Append(book, "dish_names_texts", name.gameObject());
    Append(book, "dish_amount_texts", amount.gameObject());
    Append(book, "dish_prices_texts", price.gameObject());
    Append(book, "dish_exps_texts", exp.gameObject());
    Append(book, "dish_bonuses_texts", bonus.gameObject());
    Append(book, "dish_close_panels", lock);
    Append(book, "dish_close_panels_text", lock_text.gameObject());
  }
  // The argument is a step, -1 back and 1 forward, not a page number. FollowScreenEdges finds
  // these two buttons and the page text by path to keep them at the bottom edge of a tall screen,
  // so a rename here needs one there.
  MakeButton(panel, "PrevPageButton", 20, 860, 110, 64, "<", "DishesPanelInfoHandler.ChangePage", -1);
  auto& page = MakeLabel(panel, "PageText", 140, 860, 260, 64, {}, 26, theme::kText);
  MakeButton(panel, "NextPageButton", 410, 860, 110, 64, ">", "DishesPanelInfoHandler.ChangePage", 1);
  Set(book, "page_text", page.gameObject());
}

// Fills two components from one panel: the station gets the dish, ingredients and buttons, the
// menu gets the strip. BuildSwipe later looks up "CoockingMenu" by name under this panel, so this
// must run first and keep that name, or the swipe gets no drawer.
void BuildStation(SceneContext& ctx, CoockingHandler& station, MenuPanelHandler& menu) {
  GameObject& panel = *ctx.cooking_panel;
  MakeCloseButton(panel);
  auto& image = MakeImage(panel, "DishImage", 20, 80, 150, 150);
  auto& name = MakeLabel(panel, "DishName", 190, 90, 330, 44, {}, 28, theme::kText, TextAlign::Left);
  name.bold = true;
  MakeImage(panel, "AmountIcon", 190, 152, 32, 32, "emoji:1F37D");
  auto& amount = MakeLabel(panel, "DishAmount", 230, 150, 290, 36, {}, 24, theme::kText,
                           TextAlign::Left);
  Set(station, "order_image", image.gameObject());
  Set(station, "order_name_text", name.gameObject());
  Set(station, "dish_amount", amount.gameObject());

  for (int i = 0; i < kIngredientSlots; ++i) {
    GameObject& slot = MakePanel(panel, "Ingredient" + std::to_string(i + 1), 20,
                                 250 + i * 52.0f, 500, 46, theme::kRow);
    auto& prod = MakeLabel(slot, "Name", 12, 0, 300, 46, {}, 22, theme::kText, TextAlign::Left);
    auto& had = MakeLabel(slot, "HadAndNeeded", 310, 0, 178, 46, {}, 22, theme::kText,
                          TextAlign::Right);
    // One entry per list for each row, so an index picks out the row, its name and its count
    // together.
    Append(station, "ingredients", slot);
    Append(station, "ingredients_names", prod.gameObject());
    Append(station, "ingredients_had_and_needed", had.gameObject());
  }

  // The bound is written out, so kButtonAmounts needs at least four entries. At a pitch of 127 the
  // fourth button ends at 516, within the 540 units.
  for (int i = 0; i < 4; ++i) {
    // One value gives the object's name, the caption and the click argument, so what a button
    // shows is what it asks for.
    const int amount_of = CoockingHandler::kButtonAmounts[i];
    auto& b = MakeButton(panel, "CoockButton" + std::to_string(amount_of), 20 + i * 127.0f, 678,
                         115, 64, std::to_string(amount_of), "CoockingHandler.OnFixedNumberedButtonClick",
                         amount_of);
    // Disabled until the first refresh has looked at the pantry.
    b.SetInteractable(false);
    Append(station, "coocking_buttons_1_10_100_1000", b.gameObject());
  }
  // Two further buttons of the panel; the station keeps them hidden.
  auto& needed = MakeButton(panel, "NeededCoockingButton", 20, 678, 240, 64);
  // Both share the row at 678 with the numbered buttons and would cover them if active.
  auto& most = MakeButton(panel, "MaxPossibleCoockingButton", 280, 678, 240, 64);
  needed.gameObject().SetActive(false);
  most.gameObject().SetActive(false);
  Set(station, "needed_coocking_button", needed.gameObject());
  Set(station, "max_possible_coocking_button", most.gameObject());

  // The menu: a drawer along the bottom of the station, one small picture per dish.
  GameObject& strip = MakePanel(panel, "CoockingMenu", 0, 760, platform::kCanvasWidth, 200,
                                theme::kPanelDark);
  const auto& pictures = DishPictures();
  // 540 / 12 gives cells 45 wide; each picture takes 41 of that, leaving 4 between neighbours.
  const float cell = platform::kCanvasWidth / kMenuColumns;
  // Fills row by row: i = 13 gives column 1, row 1, so x = 45 and y = 54. Four rows end at 194
  // inside the 200 high strip, which is room for 48 dishes.
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const float x = static_cast<float>(i % kMenuColumns) * cell;
    const float y = 6 + static_cast<float>(i / kMenuColumns) * 48.0f;
    auto& entry = MakeImage(strip, "MenuDish" + std::to_string(i + 1), x + 2, y, cell - 4, 44);
    auto& label = MakeLabel(entry.gameObject(), "Text", 0, 30, cell - 4, 14, {}, 10,
                            theme::kTextLight);
    // Only the label is registered; its picture is the label's parent object.
    Append(menu, "menu_dishes_time_texts", label.gameObject());
  }
  // Pictures and labels follow the same order, so index i is the same dish in both.
  menu.menu_dish_sprites = pictures;
}

void BuildPantry(SceneContext& ctx, ProductPanelInfoHandler& pantry) {
  GameObject& panel = *ctx.pantry_panel;
  MakePanelTitle(panel, "emoji:1F9FA", names::kPantry.ru, names::kPantry.en);
  MakeCloseButton(panel);
  GameObject& list = MakeScrollList(panel, "ProductList", 20, 90, 500, 850);
  const auto& pictures = ProductPictures();
  // One row per product picture, in the order of ProductPictures, so the row index is the
  // product's index there. The list shows 850 units, about eleven rows at a pitch of 76; the rest
  // are reached by scrolling.
  for (std::size_t p = 0; p < pictures.size(); ++p) {
    GameObject& row = MakePanel(list, "Product" + std::to_string(p + 1), 0, p * 76.0f, 500, 70,
                                theme::kRow);
    // The picture is set here once, while the name and amount start empty for the handler to
    // write.
    auto& image = MakeImage(row, "Image", 8, 5, 60, 60, pictures[p]);
    auto& name = MakeLabel(row, "Name", 80, 0, 260, 70, {}, 22, theme::kText, TextAlign::Left);
    auto& amount = MakeLabel(row, "Amount", 340, 0, 150, 70, {}, 22, theme::kText, TextAlign::Right);
    Append(pantry, "product_images", image.gameObject());
    Append(pantry, "product_names_texts", name.gameObject());
    Append(pantry, "product_amount_texts", amount.gameObject());
  }
}

void BuildOrders(SceneContext& ctx, OrdersHandler& orders) {
  GameObject& panel = *ctx.orders_panel;
  MakeCloseButton(panel);
  auto& title = MakePanelTitle(panel, "emoji:1F4CB", names::kOrders.ru, names::kOrders.en);
  // Overrides the place MakePanelTitle gave the title: it now ends at 48, leaving room for the
  // level line at 50.
  title.gameObject().SetRect(92, 8, 360, 40);
  auto& level = MakeLabel(panel, "CoockingLevelText", 92, 50, 360, 36, {}, 22, theme::kText,
                          TextAlign::Left);
  level.bold = true;
  Set(orders, "coocking_level_text", level.gameObject());
  for (int i = 0; i < kOrderLines; ++i) {
    GameObject& line = MakePanel(panel, "Order" + std::to_string(i + 1), 20, 100 + i * 84.0f, 500,
                                 76, theme::kRow);
    auto& pic = MakeImage(line, "Image", 8, 6, 64, 64);
    auto& name = MakeLabel(line, "Name", 84, 0, 270, 76, {}, 22, theme::kText, TextAlign::Left);
    auto& needed = MakeLabel(line, "Needed", 354, 0, 136, 76, {}, 22, theme::kText,
                             TextAlign::Right);
    needed.bold = true;
    // The four lists grow together, so one index addresses a whole order line.
    Append(orders, "orders", line);
    Append(orders, "orders_pics", pic.gameObject());
    Append(orders, "orders_names_text", name.gameObject());
    Append(orders, "orders_needed_text", needed.gameObject());
  }
  // FollowScreenEdges also finds this button by its path, "OrdersPanel/OrderButton".
  auto& fill = MakeButton(panel, "OrderButton", 120, 800, 300, 80, "\u2713",
                          "OrdersHandler.NewOrder", std::nullopt, theme::kButtonAlt);
  orders.fields().Set("order_button", fill.gameObject());
}

}  // namespace

// The manager, the main screen and the four panels must already exist, as they are dereferenced
// unchecked. All components are added before any builder runs, because the builders write straight
// into their fields.
void BuildKitchenArea(SceneContext& ctx) {
  GameObject& m = *ctx.manager;
  // Start order matters: the level is loaded before the pantry draws its names.
  auto& clh = m.AddComponent<CoockingLevelHandler>(ctx.state);
  auto& book = m.AddComponent<DishesPanelInfoHandler>(ctx.state);
  auto& station = m.AddComponent<CoockingHandler>(ctx.state);
  auto& orders = m.AddComponent<OrdersHandler>(ctx.state);
  auto& pantry = m.AddComponent<ProductPanelInfoHandler>(ctx.state);
  auto& menu = m.AddComponent<MenuPanelHandler>(ctx.state);

  BuildHatLevel(ctx, clh);
  BuildRecipeBook(ctx, book);
  BuildStation(ctx, station, menu);
  BuildPantry(ctx, pantry);
  BuildOrders(ctx, orders);
}

}  // namespace game
