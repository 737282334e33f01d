// What a hit and a level-up look like: HitEffects on the main screen's layer "Effects" (above the
// product and the bottom bar, under every panel), with its pools of damage numbers, sparks and
// flying drops and the hit-point bar under the product; LevelUpFlourish on its banner above the
// panels. With SceneOptions::effects off none of it is made, and the game plays the same.
#include <string>

#include "game/effects/hit_effects.h"
#include "game/effects/level_up_flourish.h"
#include "game/kitchen/coocking_level_handler.h"
#include "game/scene/scene_context.h"
#include "game/scene/widgets.h"
#include "platform/engine/scene_fields.h"

namespace game {

using platform::GameObject;

namespace {

constexpr int kTapNumbers = 8;
constexpr int kCritNumbers = 4;
constexpr int kHelperNumbers = 6;
constexpr int kSparks = 12;
constexpr int kDrops = 4;
constexpr int kCoinNumbers = 4;

void AddNumbers(GameObject& layer, HitEffects& fx, const char* field, const std::string& prefix,
                int count, float w, float size) {
  const float h = size * 1.5f;
  for (int i = 0; i < count; ++i) {
    GameObject& number = layer.AddChild(prefix + std::to_string(i));
    number.SetRect(0, 0, w, h);
    // A pale backing keeps the number readable over the product's picture.
    auto& backing = number.AddComponent<platform::Image>("", platform::Colour::Clear(), false);
    backing.corner_radius = h / 2;
    auto& t = MakeLabel(number, "Text", 0, 0, w, h, {}, size);
    t.bold = true;
    fx.fields().Append(field, number);
  }
}

void BuildHitEffects(SceneContext& ctx) {
  GameObject& screen = *ctx.main_screen;
  GameObject* product = screen.Find("Product");
  if (!product) return;

  // The bar sits between the product and its hit points.
  GameObject& bar = MakePanel(screen, "ProductHpBar", 170, 566, 200, 14, theme::kSliderTrack);
  bar.raycast_target = false;
  bar.GetComponent<platform::Image>()->corner_radius = 7;
  auto& fill = MakeImage(bar, "Fill", 0, 0, 200, 14, {}, platform::Colour::Rgb(214, 60, 50));
  fill.corner_radius = 7;

  GameObject& layer = screen.AddChild("Effects");
  layer.SetRect(0, 0, platform::kCanvasWidth, platform::kCanvasHeight);
  auto& fx = layer.AddComponent<HitEffects>();
  AddNumbers(layer, fx, "tap_numbers", "TapNumber", kTapNumbers, 300, 32);
  AddNumbers(layer, fx, "crit_numbers", "CritNumber", kCritNumbers, 400, 44);
  AddNumbers(layer, fx, "helper_numbers", "HelperNumber", kHelperNumbers, 240, 22);
  for (int i = 0; i < kSparks; ++i)
    fx.fields().Append("sparks", MakeImage(layer, "Spark" + std::to_string(i), 0, 0, 18, 18).gameObject());
  fx.fields().Set("flash", MakeImage(layer, "Flash", 0, 0, 200, 200, "emoji:1F4A5").gameObject());
  for (int i = 0; i < kDrops; ++i) {
    GameObject& drop = layer.AddChild("Drop" + std::to_string(i));
    drop.SetRect(0, 0, 136, 56);
    auto& amount = MakeLabel(drop, "Amount", 0, 0, 76, 56, {}, 30, theme::kText,
                             platform::TextAlign::Right);
    amount.bold = true;
    MakeImage(drop, "Picture", 82, 2, 52, 52);
    fx.fields().Append("drops", drop);
  }

  // Coins rise over the panels (they are earned at the cooking station and in the orders), under
  // the level-up banner.
  GameObject& coins = ctx.popups->AddChild("CoinFloats");
  coins.SetRect(0, 0, platform::kCanvasWidth, platform::kCanvasHeight);
  AddNumbers(coins, fx, "coin_numbers", "CoinNumber", kCoinNumbers, 300, 34);
  for (const auto& number : coins.children()) {
    const float h = number->rect().h;
    MakeImage(*number, "Coin", 0, 0, h * 0.8f, h * 0.8f, "emoji:1FA99", platform::Colour::Clear());
  }

  auto& f = fx.fields();
  f.Set("target", *product);
  f.Set("product", *product);
  if (GameObject* pantry = screen.Find("BottomBar/PantryButton")) f.Set("pantry_button", *pantry);
  f.Set("hp_bar", bar);
  fx.system_reduces_motion = ctx.options.system_reduces_motion;
}

void BuildFlourish(SceneContext& ctx) {
  // The component sits on a holder that stays shown; the banner comes and goes.
  GameObject& holder = ctx.popups->AddChild("LevelUpFlourish");
  holder.SetRect(0, 0, platform::kCanvasWidth, platform::kCanvasHeight);
  GameObject& banner = holder.AddChild("Banner");
  banner.SetRect(40, 280, 460, 300);
  auto& backdrop = MakeImage(banner, "Backdrop", 0, 0, 460, 300, {}, theme::kButtonAlt);
  backdrop.corner_radius = 28;
  auto& picture = MakeImage(banner, "Picture", 180, 16, 100, 100, "emoji:1F389");
  auto& title = MakeLabel(banner, "Title", 20, 120, 420, 66, {}, 46, theme::kTextLight);
  title.bold = true;
  auto& news = MakeLabel(banner, "News", 24, 190, 412, 96, {}, 26, theme::kTextLight);
  auto& flourish = holder.AddComponent<LevelUpFlourish>(ctx.state.catalogs);
  auto& f = flourish.fields();
  f.Set("level", *ctx.manager);
  f.Set("banner", banner);
  f.Set("backdrop", backdrop.gameObject());
  f.Set("picture", picture.gameObject());
  f.Set("title", title.gameObject());
  f.Set("news", news.gameObject());
  flourish.system_reduces_motion = ctx.options.system_reduces_motion;
}

}  // namespace

void BuildEffectsArea(SceneContext& ctx) {
  if (!ctx.options.effects) return;
  BuildHitEffects(ctx);
  BuildFlourish(ctx);
}

}  // namespace game
