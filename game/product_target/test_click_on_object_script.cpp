/*
 * Runs the product on the main screen: restores it at start, lowers its hit points on taps and
 * timed helper hits, and replaces it when they reach zero. Both kinds of hit follow one path:
 * subtract, store, call ChangeOnZeroHP if nothing is left, show the number, and signal the
 * guidance if HpToBreak moved. ChangeOnZeroHP picks the next product and credits its drop before
 * setting new hit points. Each hit stores `product_hp`, so a scene reload resumes from it,
 * rounded.
 */
#include "game/product_target/test_click_on_object_script.h"

#include <algorithm>
#include <cmath>

#include "game/effects/sound_cues.h"
#include "game/data/keys.h"
#include "game/data/saved_float.h"
#include "game/data/stats_saver.h"
#include "game/effects/hit_effects.h"
#include "game/product_target/combat_stats.h"
#include "game/shell/lang_changer.h"
#include "game/shell/number_notation.h"
#include "game/shell/statistics.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/media/animation.h"
#include "platform/media/audio_source.h"
#include "platform/prefs/preferences_store.h"
#include "platform/random/random.h"
#include "platform/text/number_format.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

void TestClickOnObjectScript::DescribeFields(platform::SceneFields& f) {
  f.Ref("product_names_text", product_names_text);
  f.Ref("product_hp_text", product_hp_text);
  f.Ref("tcoo", tcoo);
  f.Ref("offline_panel", offline_panel);
  f.Ref("while_offline_text", while_offline_text);
  f.Ref("prods_offline_text", prods_offline_text);
  f.Ref("away_text", away_text);
}

void TestClickOnObjectScript::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("ChangeOnZeroHP", [this] { ChangeOnZeroHP(); });
  ops.Add("SetProduct", [this] { SetProduct(); });
  ops.Add("GetProdParts", [this](int index) { GetProdParts(index); });
  ops.Add("OfflineTime", [this] { OfflineTime(); });
  ops.Add("ClosePanel", [this] { ClosePanel(); });
}

void TestClickOnObjectScript::Start() {
  auto& p = prefs();
  if (while_offline_text)
    while_offline_text->SetText(p.GetString(kLang) == "en" ? "Helpers collected"
                                                           : "Помощники собрали");
  if (offline_panel) offline_panel->SetActive(false);

  audioData = GetComponent<platform::AudioSource>();
  product_image = GetComponent<platform::Image>();
  anim = GetComponent<platform::Animation>();
  effects_ = scene().FindComponent<HitEffects>();
  sounds_ = scene().FindComponent<SoundCues>();

  prods_smashed = LoadFiniteFloat(p, log(), kProdsSmashed, 0);
  // The results of this and the next two loads are dropped: the calls matter for what they leave
  // in the store, where later code reads these keys directly.
  LoadFiniteFloat(p, log(), kProdsSmashedFixed, 0);
  LoadFiniteFloat(p, log(), kDishesCoocked, 0);
  LoadFiniteFloat(p, log(), kDishesCoockedFixed, 0);
  float hp = LoadFiniteFloat(p, log(), kProdHp, 10);
  product_hp = platform::RoundHalfEven(hp);

  if (!p.HasKey(kProdToShow)) p.SetInt(kProdToShow, 0);
  prod_to_show = p.GetInt(kProdToShow);
  int32_t products = static_cast<int32_t>(state_.catalogs._all_prods.size());
  // The catalog must be filled before this runs, or even a good id is reset to 0. With an empty
  // catalog 0 is no product either, which the bounds checks in SetProduct allow for.
  if (prod_to_show < 0 || prod_to_show >= products) {
    log().Warn("ProdToShow: " + std::to_string(prod_to_show) + " is not a product; 0 stands in");
    prod_to_show = 0;
    p.SetInt(kProdToShow, 0);
  }

  // Must come before OfflineTime, which spreads its drops over `possible_prod_ids` and pays
  // nothing while that list is empty.
  GetPossibleProdIds();
  SetProduct();

  if (!state_.run.lang_changed) {
    OfflineTime();
  } else {
    // The scene was reloaded by a language switch: the player never left.
    state_.run.lang_changed = false;
    // Moves the paid-until mark to now without paying, so the time before the reload is not paid
    // at a later start.
    WriteLastSession();
  }
  session_timer_ = 0;
}

int32_t TestClickOnObjectScript::HatLevel() {
  int32_t lvl = prefs().GetInt(kHatLevel);
  if (lvl >= 0) return lvl;
  // GetPossibleProdIds asks for the level after every broken product, so the flag keeps a bad
  // value from logging the same warning each time.
  if (!hat_level_logged_) {
    log().Warn("HatLevel: " + std::to_string(lvl) + " is below 0; 0 stands in");
    hat_level_logged_ = true;
  }
  return 0;
}

void TestClickOnObjectScript::GetPossibleProdIds() {
  possible_prod_ids.clear();
  int32_t hat = HatLevel();
  for (const Product& prod : state_.catalogs._all_prods) {
    // Stopping at the first product above the hat level relies on the catalog being in ascending
    // `prod_level` order. Levels 0, 1, 3 with a hat of 2 give two ids; a lower level placed after
    // the 3 would be left out.
    if (prod.prod_level > hat) break;
    possible_prod_ids.push_back(prod.prod_id);
  }
}

void TestClickOnObjectScript::SetProduct() {
  if (product_image && tcoo && prod_to_show >= 0 &&
      static_cast<std::size_t>(prod_to_show) < tcoo->product_sprites.size())
    product_image->SetPicture(tcoo->product_sprites[prod_to_show]);
  if (product_names_text && prod_to_show >= 0 &&
      static_cast<std::size_t>(prod_to_show) < state_.catalogs.prods_names.size())
    product_names_text->SetText(state_.catalogs.prods_names[prod_to_show]);
  NumberText(ReadNumberStyle(prefs())).General(product_hp).Words(" HP").ApplyTo(product_hp_text);
}

void TestClickOnObjectScript::ShowHp() {
  // Only the displayed copy is rounded; `product_hp` keeps its fraction, so fractional helper hits
  // still add up.
  float hp = platform::RoundHalfEven(product_hp);
  NumberText(ReadNumberStyle(prefs())).General(hp).Words(" HP").ApplyTo(product_hp_text);
}

double TestClickOnObjectScript::CritDamage(double s, int32_t l2) {
  const double factor = 20 + static_cast<double>(l2);
  // Whole numbers while they fit, so 2.3 x 10 is 23 and not 22.999...
  if (std::fabs(s) * factor < 9e18)
    return static_cast<double>(static_cast<int64_t>(s) * (20 + static_cast<int64_t>(l2)) / 10);
  return std::trunc(s * factor / 10);
}

double TestClickOnObjectScript::TapStrength(float strength) {
  // NaN becomes 0 because a NaN damage would turn `product_hp` into NaN, which never compares as
  // `<= 0`, and the product could not break.
  return std::isnan(strength) ? 0 : std::trunc(static_cast<double>(strength));
}

void TestClickOnObjectScript::OnPointerClick() {
  if (!state_.run._click_works) return;
  int32_t r = random().Range(0, 100);
  if (audioData) audioData->Play();
  auto& p = prefs();
  int32_t l1 = platform::SaturateToInt32(p.GetFloat(RestartUpgradeKey(1)));
  int32_t l2 = platform::SaturateToInt32(p.GetFloat(RestartUpgradeKey(2)));
  const double s = TapStrength(state_.run.click_strength);
  // At `l1` = 0 only a roll of 99 is a crit, one in a hundred; each level adds one more, so `l1` =
  // 5 accepts 94 to 99. The 64-bit subtraction cannot overflow even for an `l1` saturated at the
  // lowest int32_t.
  bool crit = r > 98 - static_cast<int64_t>(l1);
  double damage = crit ? CritDamage(s, std::max(l2, 0)) : s;
  // Taken before the damage, so the comparison at the end signals the guidance only when the hit
  // moved this value.
  const double to_break = HpToBreak();
  product_hp -= static_cast<float>(damage);
  p.SetFloat(kProdHp, product_hp);
  CountStat(p, kStatTaps);
  if (crit) CountStat(p, kStatCrits);
  if (anim) anim->Play();
  if (effects_) effects_->Tapped(engine().click_x(), engine().click_y(), damage, crit);
  if (crit && sounds_) sounds_->Play(Cue::kCrit);
  if (product_hp <= 0) ChangeOnZeroHP();
  ShowHp();
  if (HpToBreak() != to_break) state_.Changed();
}

void TestClickOnObjectScript::Update() {
  // "LastSession" follows the running game, so an exit without a pause pays only the time away.
  session_timer_ += frame_time();
  if (session_timer_ >= kSessionRefreshSeconds) {
    session_timer_ = 0;
    WriteLastSession();
  }

  auto& p = prefs();
  // The timer runs only while the helpers have strength; otherwise a positive timer stands still
  // and the next line ends the frame without a hit.
  if (p.GetFloat(kHelpersStrength) > 0 && helpers_hit_timer > 0) helpers_hit_timer -= frame_time();
  if (helpers_hit_timer > 0) return;
  if (anim) anim->Play();
  const float strength = p.GetFloat(kHelpersStrength);
  const double to_break = HpToBreak();
  product_hp -= strength;
  p.SetFloat(kProdHp, product_hp);
  if (effects_) effects_->HelperHit(strength);
  if (product_hp <= 0) ChangeOnZeroHP();
  ShowHp();
  if (HpToBreak() != to_break) state_.Changed();
  // Set afresh, not added to, so a long frame gives one hit and the overshoot is dropped.
  helpers_hit_timer = kHelpersHitInterval;
}

void TestClickOnObjectScript::ChangeOnZeroHP() {
  auto& p = prefs();
  // Counted before SetEnemyHP, whose hit point tiers read `prods_smashed`.
  prods_smashed += 1;
  p.SetFloat(kProdsSmashed, prods_smashed);
  p.SetFloat(kProdsSmashedFixed, p.GetFloat(kProdsSmashedFixed) + 1);
  CountStat(p, kStatProductsBroken);
  prods_smashed = p.GetFloat(kProdsSmashed);

  if (!possible_prod_ids.empty()) {
    int32_t index = random().Range(0, static_cast<int32_t>(possible_prod_ids.size()));
    // The drop goes to the newly picked product, not the one just broken.
    prod_to_show = possible_prod_ids[index];
    p.SetInt(kProdToShow, prod_to_show);
    // GetProdParts returns early on an index outside the catalog; the zero then stands, and no
    // units of an earlier drop are passed to the effect.
    last_drop_units_ = 0;
    GetProdParts(prod_to_show);
  }
  // Refreshed after the pick, so a hat level gained since the last refresh widens the choice from
  // the next break on.
  GetPossibleProdIds();
  // Must precede SetProduct, which prints `product_hp` as it stands.
  SetEnemyHP();
  state_.Changed();  // a drop in the pantry, a new product
  SetProduct();
  if (sounds_) sounds_->Play(Cue::kBreak);
  if (effects_ && tcoo && prod_to_show >= 0 &&
      static_cast<std::size_t>(prod_to_show) < tcoo->product_sprites.size())
    effects_->Broke(tcoo->product_sprites[prod_to_show], last_drop_units_);
  last_drop_units_ = 0;
}

}  // namespace game
