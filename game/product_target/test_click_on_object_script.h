// TestClickOnObjectScript: the product in the middle of the main screen. It shows one product
// (picture, name, hit points), takes the player's taps (with crits), applies the helpers' hits
// every 0.75 seconds, replaces a destroyed product with another unlocked one while crediting a
// drop, and on start pays out the helpers' work while the game was closed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/kitchen_state.h"
#include "platform/engine/component.h"
#include "platform/time/clock.h"

namespace platform { class Animation; class AudioSource; class GameObject; class Image; class Text; }

namespace game {

class HitEffects;
class SoundCues;
class StatsSaver;

class TestClickOnObjectScript final : public platform::Component {
  TK_COMPONENT(TestClickOnObjectScript)
 public:
  explicit TestClickOnObjectScript(KitchenState& state) : state_(state) {}

  static constexpr float kHelpersHitInterval = 0.75f;
  // While the game runs, "LastSession" is refreshed this often, so a crash (no pause) is not
  // paid again at the next start.
  static constexpr double kSessionRefreshSeconds = 60;

  platform::Text* product_names_text = nullptr;
  platform::Text* product_hp_text = nullptr;
  platform::Image* product_image = nullptr;
  platform::Animation* anim = nullptr;
  platform::AudioSource* audioData = nullptr;
  StatsSaver* tcoo = nullptr;
  int32_t prod_to_show = 0;
  float product_hp = 0;
  float prods_smashed = 0;
  std::vector<int32_t> possible_prod_ids;
  float helpers_hit_timer = kHelpersHitInterval;
  // The offline earnings panel.
  platform::GameObject* offline_panel = nullptr;
  platform::Text* while_offline_text = nullptr;
  platform::Text* prods_offline_text = nullptr;
  platform::Text* away_text = nullptr;  // how long the player was away

  void Start() override;
  void Update() override;
  bool HandlesClick() const override { return true; }
  void OnPointerClick() override;
  void OnApplicationPause(bool paused) override;
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  // Replaces a destroyed product: counts it, picks the next one, credits its drop.
  void ChangeOnZeroHP();
  // Shows prod_to_show with product_hp.
  void SetProduct();
  void GetPossibleProdIds();
  // Hit points of the product just chosen, from the run's progress.
  void SetEnemyHP();
  // The hit points a product that appeared now would get (what SetEnemyHP gives).
  float NewProductHp() const;
  // The hit points the next goal weighs a purchase against: a new product's, or the product's
  // own while it has more (a save from a stronger run).
  double HpToBreak() const { return std::max<double>(NewProductHp(), product_hp); }
  // One drop (1, 2 or 4 units) of product `index` into the pantry, saved to its file.
  void GetProdParts(int index);
  // Pays the helpers' work since "LastSession" (or "LatestSeenTime" when later) and shows what
  // they collected.
  void OfflineTime();
  void ClosePanel();

  // The damage of a crit with tap strength `s` (a whole number) at crit damage level `l2`:
  // s x (2 + l2 / 10), truncated toward zero; exact while it fits a 64-bit integer.
  static double CritDamage(double s, int32_t l2);
  // What a tap removes of `strength`: its whole part, however large (not a number: nothing).
  static double TapStrength(float strength);
  // The offline estimate: helpers' strength x hit interval x seconds / hit points, rounded half
  // to even; a product at 0 hit points counts as 1.
  static double OfflineCount(float helpers_strength, float hit_timer, int32_t seconds, float hp);

 private:
  int32_t HatLevel();
  void ShowHp();
  // Stamps "LastSession" with now, and "LatestSeenTime" when now is later than it.
  void WriteLastSession();
  // The later of "LastSession" and "LatestSeenTime"; nullopt when "LastSession" is missing or
  // not a date (then nothing is paid).
  std::optional<platform::LocalTime> PaidUntil();

  double session_timer_ = 0;
  bool hat_level_logged_ = false;
  // What a hit looks like, when the scene has it (it only shows, never changes the game).
  HitEffects* effects_ = nullptr;
  SoundCues* sounds_ = nullptr;
  int64_t last_drop_units_ = 0;
  KitchenState& state_;
};

}  // namespace game
