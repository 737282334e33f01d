// HitEffects: how a hit looks. The product target tells it what happened (a tap with its damage
// and whether it was a crit, a helper hit, a destroyed product with its drop); it shows the damage
// floating up from where it landed and fading, a burst where a product breaks, the drop flying to
// the pantry button, a hit-point bar under the product, and the coins a cooking or a filled order
// pays rising from the button that earned them. Everything it moves is a pooled
// widget of the scene that it shows and hides itself; it saves nothing, draws no random number of
// the game's, and once nothing moves it changes nothing, so an idle window draws nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/shell/number_notation.h"
#include "platform/engine/component.h"
#include "platform/ui/colour.h"

namespace platform { class Image; class Text; }

namespace game {

class TestClickOnObjectScript;

class HitEffects final : public platform::Component {
  TK_COMPONENT(HitEffects)
 public:
  static constexpr float kNumberSeconds = 0.9f;   // a damage number rises and fades
  static constexpr float kNumberRise = 110;       // canvas units over its life
  static constexpr float kBurstSeconds = 0.35f;
  static constexpr float kBurstReach = 150;       // how far the sparks fly
  static constexpr float kDropSeconds = 0.8f;     // from the product to the pantry button
  // How often what moves takes its next place: 20 times a second, the idle window's beat.
  static constexpr float kStepSeconds = 1.0f / 20 - 0.001f;

  // Scene parts, wired by the builder.
  TestClickOnObjectScript* target = nullptr;
  platform::GameObject* product = nullptr;        // where numbers and bursts start
  platform::GameObject* pantry_button = nullptr;  // where drops fly
  platform::GameObject* hp_bar = nullptr;         // the track; its child "Fill" shows what is left
  // The system asks for less motion (SceneOptions): still marks unless "ReduceMotion" says no.
  bool system_reduces_motion = false;
  // Pools of damage numbers: each an object with a pale backing (Image) and its child "Text".
  std::vector<platform::GameObject*> tap_numbers;
  std::vector<platform::GameObject*> crit_numbers;
  std::vector<platform::GameObject*> helper_numbers;
  std::vector<platform::Image*> sparks;
  platform::Image* flash = nullptr;
  std::vector<platform::GameObject*> drops;       // each with "Amount" (Text) and "Picture" (Image)
  // Coins earned: each a backing (Image) with "Text" and "Coin" (Image), on a layer above the
  // panels, since money is earned at the cooking station and in the orders.
  std::vector<platform::GameObject*> coin_numbers;

  void Start() override;
  void Update() override;
  void DescribeFields(platform::SceneFields& f) override;

  // Events of the product target. A tap at canvas point (x, y); a point off the product stands
  // for its centre (a tap from a script or a test).
  void Tapped(float x, float y, double damage, bool crit);
  void HelperHit(double damage);
  // The product broke and `units` of the product shown by `picture` went to the pantry.
  void Broke(const std::string& picture, int64_t units);
  // `coins` were earned by pressing `from` (a cooking button, the order's button): "+N" with a
  // coin rises from it. Nothing for no coins; the centre of the screen stands for no button.
  void Earned(const platform::GameObject* from, double coins);

  // Whether anything is moving (a number, a burst, a drop) or a still mark shows.
  bool busy() const { return live_ > 0; }
  // Whether the effects are still marks now (the settings' "ReduceMotion", read at each launch).
  bool still() const { return still_; }

  // A damage number ("−12", or "CRIT −24" / "КРИТ −24" for a crit) in the player's notation.
  static NumberText DamageText(double damage, bool crit, bool english, NumberStyle notation);

 private:
  enum class Kind { Number, Spark, Flash, Drop };
  struct Spot {
    float dx, dy;  // from the point where the number was asked for, in widths and heights of its box
  };
  struct Motion {
    Kind kind = Kind::Number;
    platform::GameObject* obj = nullptr;
    float age = 0, life = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // centre at the start and at the end
    platform::Colour colour;
    bool live = false;
  };

  Motion* Launch(Kind kind, platform::GameObject* obj, float life, float x0, float y0, float x1,
                 float y1, platform::Colour colour);
  void Show(Motion& m);
  // A still mark instead of a motion: the number (with its coin) where it landed, the sparks as a
  // small ring round the product, the flash steady, the drop where the product broke; each shows
  // for its motion's life and goes, with nothing redrawn meanwhile.
  void ShowStill(Motion& m);
  void Stop(Motion& m);
  // Shows `text` in the next object of `pool`, centred at (x, y) or, with `spots`, at the first of
  // them around it that the numbers in flight crowd least, so fast taps spread out; a spot's box
  // starts on the canvas and, with `within`, inside that rectangle's height.
  void ShowNumber(std::vector<platform::GameObject*>& pool, std::size_t& next, const NumberText& text,
                  float x, float y, platform::Colour colour, const std::vector<Spot>* spots = nullptr,
                  const platform::Rect* within = nullptr);
  // How much of a `w` x `h` box centred at (x, y) the numbers in flight cover (0: free).
  float Crowding(float x, float y, float w, float h) const;
  void DrawBar();

  std::vector<Motion> motions_;
  int live_ = 0;
  std::size_t next_tap_ = 0, next_crit_ = 0, next_helper_ = 0, next_drop_ = 0, next_coin_ = 0;
  float since_step_ = 0;
  uint32_t spread_ = 0;  // a counter that spreads numbers sideways, without the game's random
  bool english_ = false;
  bool still_ = false;
  NumberStyle notation_;
  float hp_full_ = 0, hp_shown_ = -1;
  bool bar_ready_ = false;
};

}  // namespace game
