/*
 * Builds the two upgrade lists, tools and helpers, and the balance at the top of the main screen,
 * and ties their widgets to handlers on the manager object through named fields. For each list a
 * frame is made first, then its rows, and the list's handler receives the rows in slot order. The
 * selector buttons and the gain labels are carried out separately and go to BulkBuyHandler, which
 * is added last. The row index ties it all together: it sets a row's position, is the argument of
 * its Buy button and is its place in every appended field.
 */
#include <string>

#include "game/data/keys.h"
#include "game/data/pictures.h"
#include "game/economy/bulk_buy_handler.h"
#include "game/economy/helpers_bonuses_handler.h"
#include "game/economy/helpers_upgrade_handler.h"
#include "game/economy/money_handler.h"
#include "game/economy/weapon_upgrade_handler.h"
#include "game/scene/scene_context.h"
#include "game/scene/widgets.h"
#include "game/shell/localized_label.h"
#include "platform/engine/scene_fields.h"

namespace game {

namespace {

using platform::GameObject;
using platform::TextAlign;

constexpr float kListX = 10;
constexpr float kAmountY = 64;   // the x1 / x10 / x100 / Max selector, under the title
// The selector is 42 high, so it ends at 64 + 42 = 106 and leaves a gap of 8 above the list.
constexpr float kListY = 114;
constexpr float kRowW = 480;
constexpr float kRowH = 104;
// Row height plus a gap of 8; changing kRowH alone makes rows overlap or drift apart.
constexpr float kRowStep = 112;
constexpr const char* kBadgePicture = "emoji:2B50";

// Borrowed pointers to widgets already placed in the scene, so copying a Row copies no widget.
struct Row {
  GameObject* panel;
  platform::Text* name;
  platform::Text* lvl;
  platform::Text* damage;
  platform::Text* price;
  platform::Text* gain;  // what a press adds (BulkBuyHandler)
  platform::Button* buy;
};

// One row of an upgrade list at slot `i`. Row 0 sits in the list's content; the others wait,
// hidden, under `pending` with the placement of their slot, until the rules show them and move
// them into the content.
Row MakeUpgradeRow(GameObject& content, GameObject& pending, const std::string& prefix, int i,
                   const std::string& operation) {
  GameObject& parent = i == 0 ? content : pending;
  // Slot 3, for example, starts at y = 3 x 112 = 336 and ends at 440, with slot 4 following at
  // 448.
  GameObject& panel = MakePanel(parent, prefix + std::to_string(i), 0, i * kRowStep, kRowW, kRowH,
                                theme::kRow);
  panel.GetComponent<platform::Image>()->corner_radius = 10;
  Row r;
  r.panel = &panel;
  r.name = &MakeLabel(panel, "Name", 14, 6, 300, 32, {}, 24, theme::kText, TextAlign::Left);
  r.name->bold = true;
  r.lvl = &MakeLabel(panel, "Level", 14, 40, 120, 26, {}, 20, theme::kText, TextAlign::Left);
  r.damage = &MakeLabel(panel, "Damage", 14, 70, 180, 26, {}, 20, theme::kText, TextAlign::Left);
  // Ends at x 130 + 186 = 316, just short of the Buy button at 320; a wider label would run under
  // it.
  r.gain = &MakeLabel(panel, "Gain", 130, 40, 186, 26, {}, 19, theme::kGain, TextAlign::Left);
  // The button's own caption stays empty because the coin and the price label are laid over it as
  // children.
  r.buy = &MakeButton(panel, "Buy", 320, 20, 148, 64, {}, operation, i, theme::kButtonAlt);
  GameObject& buy = r.buy->gameObject();
  MakeImage(buy, "Coin", 8, 18, 28, 28, kCoinPicture);
  r.price = &MakeLabel(buy, "Price", 38, 0, 106, 64, {}, 22, theme::kTextLight);
  // The row is switched off itself, besides sitting under a hidden parent, so moving it into the
  // content is not enough to show it.
  if (i != 0) panel.SetActive(false);
  return r;
}

struct ListParts {
  GameObject* content;
  GameObject* pending;
  std::vector<platform::Button*> amounts;  // the selector's four choices
};

// The bulk selector of a list: four buttons bound to `operation` with their choice's index.
std::vector<platform::Button*> MakeAmountSelector(GameObject& panel, const std::string& operation) {
  // Indexed by choice, Russian first and English second; it needs a pair for each of
  // BulkBuyHandler::kChoices, in the same order.
  static constexpr const char* kCaptions[][2] = {
      {"×1", "×1"}, {"×10", "×10"}, {"×100", "×100"}, {"Макс.", "Max"}};
  GameObject& bar = panel.AddChild("BuyAmount");
  bar.SetRect(kListX, kAmountY, kRowW, 42);
  std::vector<platform::Button*> buttons;
  // With four choices the step is 480 / 4 = 120, and each button is 112 wide with a margin of 4 on
  // both sides: button 1 covers x 124 to 236.
  constexpr float kStep = kRowW / BulkBuyHandler::kChoices;
  for (int i = 0; i < BulkBuyHandler::kChoices; ++i) {
    auto& b = MakeButton(bar, std::string("Amount") + std::to_string(i), i * kStep + 4, 0,
                         kStep - 8, 42, kCaptions[i][0], operation, i, theme::kPanelDark);
    b.gameObject().Find("Text")->AddComponent<LocalizedLabel>(kCaptions[i][0], kCaptions[i][1]);
    buttons.push_back(&b);
  }
  return buttons;
}

// `panel_index` is handed to the close button as the argument of PanelsController.SetUpgradePanel;
// the tools list passes 0 and the helpers list 1.
ListParts MakeUpgradeList(GameObject& panel, PanelName title, int panel_index, const std::string& list_name,
                          const std::string& amount_operation) {
  float w = panel.rect().w;
  float h = panel.rect().h;
  auto& heading = MakeLabel(panel, "Title", 20, 12, w - 100, 44, title.ru, 30);
  heading.bold = true;
  heading.gameObject().AddComponent<LocalizedLabel>(title.ru, title.en);
  MakeCloseButton(panel, "PanelsController.SetUpgradePanel", panel_index);
  // The list takes the height left under the selector, less 10 at the bottom: a panel 700 high
  // gives 700 - 114 - 10 = 576.
  GameObject& content = MakeScrollList(panel, list_name, kListX, kListY, kRowW, h - kListY - 10);
  GameObject& pending = panel.AddChild("HiddenRows");
  // Same origin as the scroll list, so a row's slot coordinates mean the same under either parent.
  pending.SetRect(kListX, kListY, kRowW, 0);
  pending.SetActive(false);
  return {&content, &pending, MakeAmountSelector(panel, amount_operation)};
}

// The rows of one upgrade list and the handler's fields that reach them: the buttons, the rows
// and the four label columns (`column` + "names_text", "lvls_text", "damages_text",
// "prices_text").
std::vector<Row> MakeRows(platform::SceneFields& f, ListParts list, int count,
                          const std::string& row_name, const std::string& column,
                          const std::string& operation) {
  f.Set("upgr_scroller_content", *list.content);
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    Row r = MakeUpgradeRow(*list.content, *list.pending, row_name, i, operation);
    // One append per field and row keeps these six lists parallel: entry i of each belongs to row
    // i. The gain label is left out here and travels back in the returned rows.
    f.Append("upgr_buttons", r.buy->gameObject());
    f.Append("upgr_panels", *r.panel);
    f.Append(column + "names_text", r.name->gameObject());
    f.Append(column + "lvls_text", r.lvl->gameObject());
    f.Append(column + "damages_text", r.damage->gameObject());
    f.Append(column + "prices_text", r.price->gameObject());
    rows.push_back(r);
  }
  return rows;
}

// What the bulk selector reaches of a list: its four choices and the rows' previews.
struct BulkParts {
  std::vector<platform::Button*> amounts;
  std::vector<platform::Text*> gains;
};
// Keeps row order, so gains[i] is the preview of row i.
BulkParts PartsOf(const ListParts& list, const std::vector<Row>& rows) {
  BulkParts parts{list.amounts, {}};
  for (const Row& r : rows) parts.gains.push_back(r.gain);
  return parts;
}

BulkParts BuildWeapons(SceneContext& ctx) {
  auto& weapons = ctx.manager->AddComponent<WeaponUpgradeHandler>(ctx.state.run);
  ListParts list = MakeUpgradeList(*ctx.weapons_panel, names::kTools, 0,
                                   "WeaponsList", "BulkBuyHandler.SetWeaponsAmount");
  // The Buy buttons call BulkBuyHandler, not the handler whose fields are filled here.
  std::vector<Row> rows =
      MakeRows(weapons.fields(), list, kWeaponCount, "WeaponRow", "w_", "BulkBuyHandler.BuyWeapon");
  return PartsOf(list, rows);
}

BulkParts BuildHelpers(SceneContext& ctx) {
  auto& helpers = ctx.manager->AddComponent<HelpersUpgradeHandler>();
  ListParts list =
      MakeUpgradeList(*ctx.helpers_panel, names::kHelpers, 1, "HelpersList",
                      "BulkBuyHandler.SetHelpersAmount");
  std::vector<Row> rows = MakeRows(helpers.fields(), list, kHelperCount, "HelperRow", "h_",
                                   "BulkBuyHandler.BuyHelper");

  // The milestone bonuses, one component per helper, each with its five badges on the row.
  const auto& table = HelperMilestoneTable();
  for (int i = 0; i < kHelperCount; ++i) {
    // Parallel lists, fresh for each helper: kinds[k] and amounts[k] describe the same milestone.
    std::vector<int32_t> kinds, amounts;
    for (const MilestoneBonus& m : table[i]) {
      kinds.push_back(m.kind);
      amounts.push_back(m.amount);
    }
    auto& bonuses = ctx.manager->AddComponent<HelpersBonusesHandler>(ctx.state.run, i, kinds, amounts);
    for (int k = 0; k < 5; ++k) {
      // Badges start at x 200, 224, 248, 272 and 296; the last ends at 318, fitting between the
      // damage label (to 194) and the Buy button (from 320).
      auto& badge = MakeImage(*rows[i].panel, "Badge" + std::to_string(k), 200 + k * 24, 72, 22,
                              22, kBadgePicture);
      bonuses.fields().Append("bonus_sprites", badge.gameObject());
    }
  }
  return PartsOf(list, rows);
}

}  // namespace

// Needs the manager, the main screen and both upgrade panels to exist in `ctx` already.
void BuildEconomyArea(SceneContext& ctx) {
  auto& money = ctx.manager->AddComponent<MoneyHandler>(ctx.state);
  // Top bar, left: the coin and the balance.
  MakeImage(*ctx.main_screen, "MoneyIcon", 12, 33, 44, 44, kCoinPicture);
  auto& label = MakeLabel(*ctx.main_screen, "MoneyText", 62, 33, 150, 44, "0", 28, theme::kText,
                          TextAlign::Left);
  label.bold = true;
  money.fields().Set("money_text", label.gameObject());

  const BulkParts weapons = BuildWeapons(ctx);
  const BulkParts helpers = BuildHelpers(ctx);
  // The bulk selector, after both lists' handlers and their milestones.
  auto& bulk = ctx.manager->AddComponent<BulkBuyHandler>();
  // The colours for the unchosen, affordable look repeat those the widgets were built with
  // (kPanelDark, kTextLight, kButtonAlt), so change them in both places.
  bulk.chosen_colour = theme::kButton;
  bulk.choice_colour = theme::kPanelDark;
  bulk.price_colour = theme::kTextLight;
  bulk.dimmed_price_colour = theme::kDimmedText;
  bulk.buy_colour = theme::kButtonAlt;
  bulk.dimmed_buy_colour = theme::kButtonAltDimmed;
  // Appended in choice order, matching the index each button passes to its operation.
  for (platform::Button* b : weapons.amounts)
    bulk.fields().Append("weapons_amount_buttons", b->gameObject());
  for (platform::Button* b : helpers.amounts)
    bulk.fields().Append("helpers_amount_buttons", b->gameObject());
  for (platform::Text* t : weapons.gains) bulk.fields().Append("weapons_gain_texts", t->gameObject());
  for (platform::Text* t : helpers.gains) bulk.fields().Append("helpers_gain_texts", t->gameObject());
}

}  // namespace game
