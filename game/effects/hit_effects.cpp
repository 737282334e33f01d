#include "game/effects/hit_effects.h"

#include <algorithm>
#include <cmath>

#include "game/data/keys.h"
#include "game/product_target/test_click_on_object_script.h"
#include "game/shell/settings_handler.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene_fields.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

namespace {

using platform::Colour;

constexpr Colour kTapColour = Colour::Rgb(200, 84, 24);
constexpr Colour kCritColour = Colour::Rgb(214, 30, 60);
constexpr Colour kHelperColour = Colour::Rgb(60, 128, 70);
constexpr Colour kDropColour = Colour::Rgb(120, 72, 40);
constexpr Colour kCoinColour = Colour::Rgb(176, 120, 0);
constexpr Colour kBacking = Colour::Rgb(255, 250, 240, 0.82f);
constexpr Colour kSparkColours[] = {Colour::Rgb(250, 190, 40), Colour::Rgb(240, 120, 40),
                                    Colour::Rgb(255, 226, 120)};
constexpr float kPi = 3.14159265f;

float EaseOut(float t) { return 1 - (1 - t) * (1 - t); }
float EaseInOut(float t) { return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); }
// Full until `hold` of the life, then fading to nothing.
float FadeAfter(float t, float hold) { return t < hold ? 1 : std::max(0.0f, 1 - (t - hold) / (1 - hold)); }
Colour WithAlpha(Colour c, float a) { return {c.r, c.g, c.b, c.a * a}; }
// A fade or a size in steps: what moves shows the same few looks at every hit, so a backend that
// makes a rounded shape once per size and colour keeps them instead of making one per frame.
float Stepped(float v, float steps) { return std::round(v * steps) / steps; }
constexpr float kFadeSteps = 16;

}  // namespace

void HitEffects::DescribeFields(platform::SceneFields& f) {
  f.Ref("target", target);
  f.Ref("product", product);
  f.Ref("pantry_button", pantry_button);
  f.Ref("hp_bar", hp_bar);
  f.List("tap_numbers", tap_numbers);
  f.List("crit_numbers", crit_numbers);
  f.List("helper_numbers", helper_numbers);
  f.List("sparks", sparks);
  f.Ref("flash", flash);
  f.List("drops", drops);
  f.List("coin_numbers", coin_numbers);
}

NumberText HitEffects::DamageText(double damage, bool crit, bool english, NumberStyle notation) {
  NumberText out(notation);
  if (crit) out.Words(english ? "CRIT " : "КРИТ ");
  if (damage > 0) out.Words("\u2212");
  out.General(static_cast<float>(damage));
  return out;
}

void HitEffects::Start() {
  english_ = prefs().GetString(kLang) == "en";
  notation_ = ReadNumberStyle(prefs());
  motions_.clear();
  auto add = [this](Kind kind, platform::GameObject* obj) {
    if (!obj) return;
    Motion m;
    m.kind = kind;
    m.obj = obj;
    motions_.push_back(m);
    Stop(motions_.back());
  };
  for (auto* pool : {&tap_numbers, &crit_numbers, &helper_numbers, &coin_numbers})
    for (platform::GameObject* o : *pool) add(Kind::Number, o);
  for (platform::Image* s : sparks)
    if (s) add(Kind::Spark, &s->gameObject());
  if (flash) add(Kind::Flash, &flash->gameObject());
  for (platform::GameObject* d : drops) add(Kind::Drop, d);
  live_ = 0;
  bar_ready_ = false;
  DrawBar();
}

HitEffects::Motion* HitEffects::Launch(Kind kind, platform::GameObject* obj, float life, float x0,
                                       float y0, float x1, float y1, Colour colour) {
  still_ = SettingsHandler::StillEffects(prefs(), system_reduces_motion);
  for (Motion& m : motions_) {
    if (m.obj != obj || m.kind != kind) continue;
    if (!m.live) ++live_;
    m.live = true;
    m.age = 0;
    m.life = life;
    m.x0 = x0;
    m.y0 = y0;
    m.x1 = x1;
    m.y1 = y1;
    m.colour = colour;
    Show(m);
    return &m;
  }
  return nullptr;
}

float HitEffects::Crowding(float x, float y, float w, float h) const {
  // Numbers rise at different speeds (fast at first), so a spot free now can be run into a moment
  // later: the overlap is summed along both paths over the next 0.6 s, while the number in flight
  // is still bright.
  static constexpr float kLookAhead[] = {0, 0.1f, 0.2f, 0.3f, 0.45f, 0.6f};
  float covered = 0;
  for (const Motion& m : motions_) {
    if (!m.live || m.kind != Kind::Number || m.life <= 0) continue;
    const platform::Rect r = m.obj->WorldRect();
    for (float ahead : kLookAhead) {
      const float t = (m.age + ahead) / m.life;
      if (t >= 0.75f) break;
      const float my = y - kNumberRise * EaseOut(ahead / kNumberSeconds);
      const float cy = m.y0 + (m.y1 - m.y0) * EaseOut(t);
      const float ox = std::min(x + w / 2, m.x0 + r.w / 2) - std::max(x - w / 2, m.x0 - r.w / 2);
      const float oy = std::min(my + h / 2, cy + r.h / 2) - std::max(my - h / 2, cy - r.h / 2);
      if (ox > 0 && oy > 0) covered += ox * oy;
    }
  }
  return covered;
}

void HitEffects::ShowNumber(std::vector<platform::GameObject*>& pool, std::size_t& next,
                            const NumberText& number, float x, float y, Colour colour,
                            const std::vector<Spot>* spots, const platform::Rect* within) {
  if (pool.empty()) return;
  platform::GameObject* o = pool[next % pool.size()];
  ++next;
  platform::GameObject* label = o ? o->Find("Text") : nullptr;
  auto* t = label ? label->GetComponent<platform::Text>() : nullptr;
  if (!t) return;
  // The object may still be in flight: it is taken over, and must not crowd its own new place.
  for (Motion& m : motions_)
    if (m.obj == o && m.live) Stop(m);
  number.ApplyTo(t);
  const std::string& text = number.shown();
  // The backing fits the number (about 0.6 of the text size per character), within the label;
  // a coin beside the number widens it by the coin.
  std::size_t chars = 0;
  for (char ch : text)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++chars;
  float w = std::min(label->rect().w, t->size() * (0.62f * static_cast<float>(chars) + 0.9f));
  const float h = label->rect().h;
  platform::GameObject* coin = o->Find("Coin");
  if (coin) {
    coin->rect().x = w;
    coin->rect().y = (h - coin->rect().h) / 2;
    w += coin->rect().w + h / 4;
  }
  o->rect().w = w;
  o->rect().h = h;
  label->rect().x = ((coin ? w - coin->rect().w - h / 4 : w) - label->rect().w) / 2;
  if (spots && !spots->empty()) {
    // The first spot that nothing in flight covers, else the one covered least. Spots are in
    // units of the number's box, kept on the canvas.
    float best = -1, px = x, py = y;
    for (const Spot& s : *spots) {
      const float cx = std::clamp(x + s.dx * w, w / 2, platform::kCanvasWidth - w / 2);
      float cy = y + s.dy * h;
      if (within) cy = std::clamp(cy, within->y + h / 2, std::max(within->y + h / 2, within->y + within->h - h / 2));
      const float covered = Crowding(cx, cy, w, h);
      if (best < 0 || covered < best) {
        best = covered;
        px = cx;
        py = cy;
      }
      if (covered == 0) break;
    }
    x = px;
    y = py;
  }
  Launch(Kind::Number, o, kNumberSeconds, x, y, x, y - kNumberRise, colour);
}

void HitEffects::Tapped(float x, float y, double damage, bool crit) {
  if (!product) return;
  platform::Rect r = product->WorldRect();
  if (!r.Contains(x, y)) {
    x = r.cx();
    y = r.cy();
  }
  // Fast taps at one point would stack into one blob: each number takes the spot around the tap
  // that the numbers still rising crowd least, the tap point itself while it is free.
  static const std::vector<Spot> kTapSpots = {
      {0, 0},           {-1.05f, 0},     {1.05f, 0},      {-0.55f, -1.1f}, {0.55f, -1.1f},
      {-0.55f, 1.1f},   {0.55f, 1.1f},   {0, -2.2f},      {0, 2.2f},       {-1.6f, -1.1f},
      {1.6f, -1.1f},    {-1.6f, 1.1f},   {1.6f, 1.1f},    {-1.05f, -2.2f}, {1.05f, -2.2f},
      {-1.05f, 2.2f},   {1.05f, 2.2f},   {-2.1f, 0},      {2.1f, 0}};
  if (crit)
    ShowNumber(crit_numbers, next_crit_, DamageText(damage, true, english_, notation_), x, y - 20,
               kCritColour, &kTapSpots, &r);
  else
    ShowNumber(tap_numbers, next_tap_, DamageText(damage, false, english_, notation_), x, y - 10,
               kTapColour, &kTapSpots, &r);
}

void HitEffects::HelperHit(double damage) {
  if (!product) return;
  platform::Rect r = product->WorldRect();
  // Beside the product, left and right in turn, rising from its middle and staying below its
  // name: the cooks hit all the time, and a number over the picture would repaint the whole
  // picture at every frame.
  const bool left = spread_++ % 2 == 0;
  const float x = left ? r.x - 62 : r.x + r.w + 62;
  const float y = r.y + r.h * 0.62f;
  ShowNumber(helper_numbers, next_helper_, DamageText(damage, false, english_, notation_), x, y,
             kHelperColour);
}

void HitEffects::Earned(const platform::GameObject* from, double coins) {
  if (!(coins > 0)) return;
  float x = platform::kCanvasWidth / 2, y = platform::kCanvasHeight / 2;
  if (from) {
    const platform::Rect r = from->WorldRect();
    x = r.cx();
    y = r.y - 8;
  }
  // Presses in quick succession spread like taps.
  static const std::vector<Spot> kCoinSpots = {{0, 0},         {1.05f, 0},      {-1.05f, 0},
                                               {0, -1.1f},      {1.05f, -1.1f},  {-1.05f, -1.1f},
                                               {2.1f, 0},       {-2.1f, 0}};
  NumberText text(notation_);
  text.Words("+").General(coins);
  ShowNumber(coin_numbers, next_coin_, text, x, y, kCoinColour, &kCoinSpots);
}

// The target must already hold the hit points of the new product, since they become the full mark
// of the bar below. The burst and the drop need product; the bar is reset without it.
void HitEffects::Broke(const std::string& picture, int64_t units) {
  if (product) {
    platform::Rect r = product->WorldRect();
    const float cx = r.cx(), cy = r.cy();
    const std::size_t n = sparks.size();
    // A ring of sparks, turned a little at each break.
    const float turn = static_cast<float>(spread_++ % 7) * 0.4f;
    for (std::size_t i = 0; i < n; ++i) {
      if (!sparks[i]) continue;
      float a = turn + 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
      // Every second spark flies 112.5 units instead of 150, which gives the ring two radii. With
      // eight sparks, neighbours are 45 degrees apart.
      float reach = kBurstReach * (i % 2 ? 0.75f : 1.0f);
      Launch(Kind::Spark, &sparks[i]->gameObject(), kBurstSeconds, cx, cy, cx + reach * std::cos(a),
             cy + reach * std::sin(a), kSparkColours[i % 3]);
    }
    if (flash)
      Launch(Kind::Flash, &flash->gameObject(), kBurstSeconds * 0.6f, cx, cy, cx, cy,
             Colour::White());
    if (units > 0 && !drops.empty() && pantry_button) {
      platform::GameObject* d = drops[next_drop_++ % drops.size()];
      if (d) {
        if (auto* amount = d->Find("Amount"))
          if (auto* t = amount->GetComponent<platform::Text>()) t->SetText("+" + std::to_string(units));
        if (auto* pic = d->Find("Picture"))
          if (auto* im = pic->GetComponent<platform::Image>()) im->SetPicture(picture);
        platform::Rect to = pantry_button->WorldRect();
        Launch(Kind::Drop, d, kDropSeconds, cx, cy - 40, to.cx(), to.cy(), kDropColour);
      }
    }
  }
  // The new product starts with full hit points.
  if (target) hp_full_ = target->product_hp;
  bar_ready_ = true;
  // NaN compares unequal to everything, so DrawBar redraws even if the new product has the same
  // hit points as the value last shown.
  hp_shown_ = std::nanf("");
  DrawBar();
}

void HitEffects::Show(Motion& m) {
  if (still_) {
    ShowStill(m);
    return;
  }
  const float t = m.life > 0 ? std::clamp(m.age / m.life, 0.0f, 1.0f) : 1.0f;
  platform::GameObject& o = *m.obj;
  switch (m.kind) {
    case Kind::Number: {
      o.SetWorldPosition(m.x0, m.y0 + (m.y1 - m.y0) * EaseOut(t));
      const float a = Stepped(FadeAfter(t, 0.45f), kFadeSteps);
      if (auto* backing = o.GetComponent<platform::Image>()) backing->SetColour(WithAlpha(kBacking, a));
      if (auto* label = o.Find("Text"))
        if (auto* text = label->GetComponent<platform::Text>()) text->SetColour(WithAlpha(m.colour, a));
      if (auto* coin = o.Find("Coin"))
        if (auto* image = coin->GetComponent<platform::Image>()) image->SetColour(WithAlpha(Colour::White(), a));
      break;
    }
    case Kind::Spark: {
      float e = EaseOut(t);
      float size = std::round(18 - 10 * t);
      platform::Rect r = o.WorldRect();
      if (r.w != size) {
        o.rect().w = size;
        o.rect().h = size;
      }
      o.SetWorldPosition(m.x0 + (m.x1 - m.x0) * e, m.y0 + (m.y1 - m.y0) * e);
      if (auto* image = o.GetComponent<platform::Image>()) {
        image->corner_radius = size / 2;
        image->SetColour(WithAlpha(m.colour, Stepped(1 - t, kFadeSteps)));
      }
      break;
    }
    case Kind::Flash: {
      o.SetWorldPosition(m.x0, m.y0);
      // Grows in five steps, the same sizes at every break (each size of the picture is made
      // once and kept by the backend, not made anew for every burst).
      o.rect().scale = 0.5f + 0.15f * std::round(4 * EaseOut(t));
      if (auto* image = o.GetComponent<platform::Image>())
        image->SetColour(WithAlpha(m.colour, 0.8f * (1 - t)));
      break;
    }
    case Kind::Drop: {
      float e = EaseInOut(t);
      // A little arc over the straight way down to the bar.
      float lift = 90 * std::sin(kPi * t);
      o.SetWorldPosition(m.x0 + (m.x1 - m.x0) * e, m.y0 + (m.y1 - m.y0) * e - lift);
      float a = FadeAfter(t, 0.75f);
      if (auto* amount = o.Find("Amount"))
        if (auto* text = amount->GetComponent<platform::Text>()) text->SetColour(WithAlpha(m.colour, a));
      if (auto* pic = o.Find("Picture"))
        if (auto* image = pic->GetComponent<platform::Image>()) image->SetColour(WithAlpha(Colour::White(), a));
      break;
    }
  }
  o.MarkDirty();
}

void HitEffects::ShowStill(Motion& m) {
  platform::GameObject& o = *m.obj;
  switch (m.kind) {
    case Kind::Number:
      o.SetWorldPosition(m.x0, m.y0);
      if (auto* backing = o.GetComponent<platform::Image>()) backing->SetColour(kBacking);
      if (auto* label = o.Find("Text"))
        if (auto* text = label->GetComponent<platform::Text>()) text->SetColour(m.colour);
      if (auto* coin = o.Find("Coin"))
        if (auto* image = coin->GetComponent<platform::Image>()) image->SetColour(Colour::White());
      break;
    case Kind::Spark: {
      constexpr float kSize = 10, kAlong = 0.4f;
      o.rect().w = kSize;
      o.rect().h = kSize;
      o.SetWorldPosition(m.x0 + (m.x1 - m.x0) * kAlong, m.y0 + (m.y1 - m.y0) * kAlong);
      if (auto* image = o.GetComponent<platform::Image>()) {
        image->corner_radius = kSize / 2;
        image->SetColour(m.colour);
      }
      break;
    }
    case Kind::Flash:
      o.SetWorldPosition(m.x0, m.y0);
      o.rect().scale = 1;
      if (auto* image = o.GetComponent<platform::Image>()) image->SetColour(WithAlpha(m.colour, 0.5f));
      break;
    case Kind::Drop:
      o.SetWorldPosition(m.x0, m.y0);
      if (auto* amount = o.Find("Amount"))
        if (auto* text = amount->GetComponent<platform::Text>()) text->SetColour(m.colour);
      if (auto* pic = o.Find("Picture"))
        if (auto* image = pic->GetComponent<platform::Image>()) image->SetColour(Colour::White());
      break;
  }
  o.MarkDirty();
}

void HitEffects::Stop(Motion& m) {
  if (m.live) --live_;
  m.live = false;
  platform::GameObject& o = *m.obj;
  switch (m.kind) {
    case Kind::Number:
      if (auto* backing = o.GetComponent<platform::Image>()) backing->SetColour(Colour::Clear());
      if (auto* label = o.Find("Text"))
        if (auto* text = label->GetComponent<platform::Text>()) {
          text->compact_text.clear();
          text->SetDrawnText("");
          text->SetText("");
        }
      if (auto* coin = o.Find("Coin"))
        if (auto* image = coin->GetComponent<platform::Image>()) image->SetColour(Colour::Clear());
      break;
    case Kind::Spark:
    case Kind::Flash:
      o.rect().scale = 1;
      if (auto* image = o.GetComponent<platform::Image>()) image->SetColour(Colour::Clear());
      break;
    case Kind::Drop:
      if (auto* amount = o.Find("Amount"))
        if (auto* text = amount->GetComponent<platform::Text>()) text->SetText("");
      if (auto* pic = o.Find("Picture"))
        if (auto* image = pic->GetComponent<platform::Image>()) image->SetColour(Colour::Clear());
      break;
  }
  o.MarkDirty();
}

void HitEffects::Update() {
  DrawBar();
  if (live_ == 0) return;
  const float dt = frame_time();
  // Moving things are redrawn 20 times a second, not at every frame: the window repaints each
  // time something moves, and the cooks keep numbers and bursts going all the time.
  since_step_ += dt;
  const bool step = since_step_ >= kStepSeconds;
  if (step) since_step_ = 0;
  for (Motion& m : motions_) {
    if (!m.live) continue;
    m.age += dt;
    if (m.age >= m.life) Stop(m);
    else if (step && !still_) Show(m);
  }
}

void HitEffects::DrawBar() {
  if (!hp_bar || !target) return;
  const float hp = target->product_hp;
  if (bar_ready_ && hp == hp_shown_) return;
  // What the product had when it appeared (or when the game started) counts as full.
  if (!bar_ready_ || hp > hp_full_) hp_full_ = hp;
  bar_ready_ = true;
  hp_shown_ = hp;
  // A full value of zero or a non-finite number shows an empty bar instead of being divided.
  // Otherwise 30 left of 120 gives 0.25, a fill of 100 on a track 400 wide.
  float frac = hp_full_ > 0 && std::isfinite(hp) && std::isfinite(hp_full_) ? hp / hp_full_ : 0;
  frac = std::clamp(frac, 0.0f, 1.0f);
  if (platform::GameObject* fill = hp_bar->Find("Fill")) {
    float w = hp_bar->rect().w * frac;
    if (fill->rect().w != w) fill->SetRect(0, 0, w, hp_bar->rect().h);
  }
}

}  // namespace game
