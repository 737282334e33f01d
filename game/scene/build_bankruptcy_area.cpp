// The bankruptcy screen (main panel 4): five upgrade rows with minus and plus buttons, the points
// left, the bankruptcy button and its confirmation panel. RestartUpgradeHandler sits on
// GameManager next to DishesHandler, which it looks up.
#include <string>

#include "game/bankruptcy/restart_text_handler.h"
#include "game/bankruptcy/restart_upgrade_handler.h"
#include "game/scene/scene_context.h"
#include "game/scene/widgets.h"
#include "game/shell/localized_label.h"
#include "platform/engine/scene_fields.h"

namespace game {

using platform::GameObject;
using platform::TextAlign;

void BuildBankruptcyArea(SceneContext& ctx) {
  auto& upgrades = ctx.manager->AddComponent<RestartUpgradeHandler>(ctx.state);
  auto& texts = ctx.manager->AddComponent<RestartTextHandler>();
  auto set = [](platform::Component& c, std::string_view field, GameObject& o) {
    c.fields().Set(field, o);
  };
  auto append = [](platform::Component& c, std::string_view field, GameObject& o) {
    c.fields().Append(field, o);
  };

  GameObject& panel = *ctx.bankruptcy_panel;
  MakePanelTitle(panel, "emoji:1F4B8", names::kBankruptcy.ru, names::kBankruptcy.en);
  MakeCloseButton(panel);

  // The points not yet spent.
  MakeImage(panel, "PointsIcon", 20, 96, 44, 44, "emoji:2B50");
  auto& avail = MakeLabel(panel, "RestartPointsAvail", 72, 96, 300, 44, "0", 28, theme::kText,
                          TextAlign::Left);
  avail.bold = true;
  set(upgrades, "restart_points_avail_text", avail.gameObject());

  for (int k = 0; k < RestartUpgradeHandler::kUpgrades; ++k) {
    const std::string n = std::to_string(k);
    GameObject& row = MakePanel(panel, "Upgrade" + n, 20, 160 + k * 110.0f, 500, 100, theme::kRow);
    row.GetComponent<platform::Image>()->corner_radius = 10;
    auto& name = MakeLabel(row, "Name", 12, 6, 476, 36, {}, 22, theme::kText, TextAlign::Left);
    MakeButton(row, "MinusButton", 12, 46, 60, 48, "−",
               std::string("RestartUpgradeHandler.OnMinusButton"), k, theme::kPanelDark);
    auto& value = MakeLabel(row, "Value", 84, 46, 332, 48, "0", 26, theme::kText);
    value.bold = true;
    MakeButton(row, "PlusButton", 428, 46, 60, 48, "+",
               std::string("RestartUpgradeHandler.OnPlusButton"), k, theme::kButtonAlt);
    append(texts, "upgr_sliders_text", name.gameObject());
    append(upgrades, "upgr_values_text", value.gameObject());
  }

  auto& bankrupt = MakeButton(panel, "BankruptButton", 120, 740, 300, 70, " ",
                              std::string("RestartUpgradeHandler.OnBankraptButton"));
  set(texts, "bankrupt_button_text", *bankrupt.gameObject().Find("Text"));

  // The confirmation: a dimmed backdrop over the whole screen (it blocks the rows beneath) with a
  // card in the middle.
  GameObject& sure = MakePanel(panel, "SurePanel", 0, 0, 540, 960, theme::kBlur);
  GameObject& card = MakePanel(sure, "Card", 40, 240, 460, 480, theme::kPanel);
  card.GetComponent<platform::Image>()->corner_radius = 16;
  auto& lose_heading =
      MakeLabel(card, "YouLoseHeading", 20, 20, 420, 40, {}, 26, theme::kText, TextAlign::Left);
  lose_heading.bold = true;
  auto& lose = MakeLabel(card, "YouLose", 20, 66, 420, 80, {}, 20, theme::kText, TextAlign::Left);
  // The rules' list leaves out the tools and the helpers, which a bankruptcy resets as well.
  auto& lose_too = MakeLabel(card, "YouLoseToo", 20, 146, 420, 44, {}, 20, theme::kText,
                             TextAlign::Left);
  lose_too.gameObject().AddComponent<LocalizedLabel>("А также вся утварь и все помощники",
                                                     "Every tool and every helper as well");
  auto& receive_heading =
      MakeLabel(card, "YouReceiveHeading", 20, 200, 300, 44, {}, 26, theme::kText, TextAlign::Left);
  receive_heading.bold = true;
  auto& receive = MakeLabel(card, "YouReceive", 320, 200, 120, 44, "0", 28, theme::kText,
                            TextAlign::Right);
  receive.bold = true;
  auto& ok = MakeButton(card, "OkButton", 20, 380, 200, 70, "OK",
                        std::string("RestartUpgradeHandler.OkButton"), std::nullopt, theme::kButton);
  ok.gameObject().Find("Text")->AddComponent<LocalizedLabel>("Обанкротиться", "Go bankrupt");
  auto& reject = MakeButton(card, "RejectButton", 240, 380, 200, 70, " ",
                            std::string("RestartUpgradeHandler.OnRejectButton"), std::nullopt,
                            theme::kPanelDark);
  // The rules' English caption reads as leaving the game; the button only closes the card.
  reject.gameObject().Find("Text")->AddComponent<LocalizedLabel>("", "Cancel",
                                                                 LocalizedLabel::kDrawnOver);

  set(upgrades, "sure_panel", sure);
  set(upgrades, "you_receive_text", receive.gameObject());
  set(texts, "you_lose_text_text", lose_heading.gameObject());
  set(texts, "you_lose_text", lose.gameObject());
  set(texts, "you_receive_text_text", receive_heading.gameObject());
  set(texts, "reject_button_text", *reject.gameObject().Find("Text"));
}

}  // namespace game
