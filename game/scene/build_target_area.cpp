#include "game/data/stats_saver.h"
#include "game/scene/scene_context.h"
#include "game/scene/widgets.h"
#include "game/shell/localized_label.h"
#include "game/product_target/test_click_on_object_script.h"
#include "platform/engine/scene_fields.h"
#include "platform/media/animation.h"
#include "platform/media/audio_source.h"
#include "platform/engine/rect_transform.h"

namespace game {

using platform::GameObject;

void BuildTargetArea(SceneContext& ctx) {
  GameObject& screen = *ctx.main_screen;
  // The product in the middle of the main screen, its name above and its hit points below.
  auto& name = MakeLabel(screen, "ProductName", 20, 230, 500, 48, {}, 34);
  name.bold = true;
  auto& hp = MakeLabel(screen, "ProductHp", 20, 588, 500, 44, {}, 30);
  GameObject& product = screen.AddChild("Product");
  product.SetRect(140, 300, 260, 260);
  product.AddComponent<platform::Image>("", platform::Colour::White(), true);
  product.AddComponent<platform::AudioSource>("tap");
  product.AddComponent<platform::Animation>();
  auto& target = product.AddComponent<TestClickOnObjectScript>(ctx.state);

  // The offline earnings, above everything, hidden until something was collected: a dimmed
  // backdrop over the whole screen (a dialog takes every tap until it is closed) with the card
  // in the middle.
  GameObject& panel = MakePanel(*ctx.popups, "OfflinePanel", 0, 0, platform::kCanvasWidth,
                                platform::kCanvasHeight, theme::kBlur);
  constexpr float kX = 40, kY = 280;
  // Not a target of its own: a tap anywhere lands on the dialog itself.
  GameObject& card = panel.AddChild("Card");
  card.SetRect(kX, kY, 460, 380);
  card.AddComponent<platform::Image>("", theme::kPanel, false).corner_radius = 16;
  auto& heading = MakeLabel(panel, "Heading", kX + 20, kY + 20, 420, 50, {}, 30);
  heading.bold = true;
  auto& away = MakeLabel(panel, "Away", kX + 20, kY + 70, 420, 40, {}, 20, theme::kPanelDark);
  auto& list = MakeLabel(panel, "List", kX + 20, kY + 116, 420, 170, {}, 22);
  auto& close = MakeButton(panel, "CloseButton", kX + 150, kY + 300, 160, 56, "OK",
                           std::string("TestClickOnObjectScript.ClosePanel"));
  close.gameObject().Find("Text")->AddComponent<LocalizedLabel>("Забрать", "Collect");
  panel.SetActive(false);

  auto& f = target.fields();
  f.Set("product_names_text", name.gameObject());
  f.Set("product_hp_text", hp.gameObject());
  f.Set("tcoo", *ctx.manager);
  f.Set("offline_panel", panel);
  f.Set("while_offline_text", heading.gameObject());
  f.Set("prods_offline_text", list.gameObject());
  f.Set("away_text", away.gameObject());
}

}  // namespace game
