// What hits look like: the damage numbers of taps, crits and helper hits, the burst and the flying
// drop of a broken product, the hit-point bar, and the level-up's flourish. Each comes from its
// event, goes away by itself, and once everything is over the scene stops changing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/data/keys.h"
#include "game/effects/hit_effects.h"
#include "game/effects/level_up_flourish.h"
#include "game/product_target/test_click_on_object_script.h"
#include "platform/engine/scene.h"
#include "platform/storage/data_directory.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;
using testing_support::HarnessOptions;
using Prefs = platform::PreferencesStore;

// Numbers and VisibleBurst look only at the direct children of this object, so an effect placed
// anywhere else would go unseen by these tests.
constexpr const char* kLayer = "MainScreen/Effects";

// `keys` runs last, so a test can override any value set here, as the break test does with 2 hit
// points in place of 1000. With a click strength of 3 and 1000 hit points, a handful of taps gives
// known numbers without breaking the product.
HarnessOptions Save(std::function<void(Prefs&)> keys) {
  return testing_support::SavedKeys([keys](Prefs& prefs) {
    prefs.SetString(game::kLang, "en");
    prefs.SetInt(game::kAdProdsMultiplier, 1);
    prefs.SetFloat(game::kClickStrength, 3);
    prefs.SetFloat(game::kProdHp, 1000);
    keys(prefs);
  });
}

// A damage number on screen: its pool, text, size, centre and opacity.
struct Shown {
  std::string pool;
  std::string text;
  float size = 0;
  float x = 0, y = 0, alpha = 0;
  platform::Rect rect;  // its box on screen
};

std::vector<Shown> Numbers(GameHarness& game) {
  std::vector<Shown> out;
  for (const auto& child : game.Object(kLayer).children()) {
    platform::GameObject* label = child->Find("Text");
    auto* t = label ? label->GetComponent<platform::Text>() : nullptr;
    if (!t || t->text().empty()) continue;
    std::string pool = child->name();
    while (!pool.empty() && std::isdigit(static_cast<unsigned char>(pool.back()))) pool.pop_back();
    out.push_back({pool, t->text(), t->size(), child->WorldX(), child->WorldY(), t->colour().a,
                   child->WorldRect()});
  }
  return out;
}

// Sparks, the flash and drops that can be seen.
int VisibleBurst(GameHarness& game) {
  // Each comparison adds 1 or 0. Sparks and the flash count while their alpha is above 0, drops
  // while their amount has text.
  int n = 0;
  for (const auto& child : game.Object(kLayer).children()) {
    const std::string& name = child->name();
    if (name.rfind("Spark", 0) == 0 || name == "Flash")
      n += child->GetComponent<platform::Image>()->colour().a > 0;
    // The lookup is not checked for null, so a child whose name starts with Drop must have an
    // Amount with a Text on it.
    if (name.rfind("Drop", 0) == 0)
      n += !child->Find("Amount")->GetComponent<platform::Text>()->text().empty();
  }
  return n;
}

TEST(HitEffects, EachHitShowsItsOwnNumberThatRisesFadesAndGoes) {
  struct Case {
    const char* name;
    std::function<void(Prefs&)> keys;
    std::function<void(GameHarness&)> hit;
    const char* pool;
    const char* text;
  };
  const Case cases[] = {
      {"a tap", [](Prefs&) {}, [](GameHarness& g) { g.TapProduct(); }, "TapNumber", "\u22123"},
      // "RestartUpgrade_1" 98 makes every roll a crit; the factor is (20 + 0) / 10.
      {"a crit", [](Prefs& p) { p.SetFloat(game::RestartUpgradeKey(1), 98); },
       [](GameHarness& g) { g.TapProduct(); }, "CritNumber", "CRIT \u22126"},
      {"a helper hit", [](Prefs& p) { p.SetFloat(game::kHelpersStrength, 2.5f); },
       [](GameHarness& g) {
         g.Frames(46);
         g.prefs().SetFloat(game::kHelpersStrength, 0);  // no second hit
       },
       "HelperNumber", "\u22122.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game(Save(c.keys));
    game.Frames(2);
    ASSERT_TRUE(Numbers(game).empty());
    c.hit(game);
    game.Frames(1);
    auto shown = Numbers(game);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].pool, c.pool);
    EXPECT_EQ(shown[0].text, c.text);
    platform::Rect product = game.Object("MainScreen/Product").WorldRect();
    // Taps start where they land, the cooks' numbers beside the product, within its height.
    const bool beside = std::string(c.pool) == "HelperNumber";
    const platform::Rect near = beside ? platform::Rect{product.x - 130, product.y, product.w + 260, product.h}
                                       : product;
    EXPECT_TRUE(near.Contains(shown[0].x, shown[0].y)) << "starts at the product";
    if (beside) {
      EXPECT_FALSE(product.Contains(shown[0].x, shown[0].y)) << "not over its picture";
    }
    const Shown first = shown[0];

    game.Frames(30);
    shown = Numbers(game);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_LT(shown[0].y, first.y - 40) << "it rises";
    EXPECT_LT(shown[0].alpha, first.alpha) << "and fades";

    game.Frames(30);  // past its life of 0.9 s
    EXPECT_TRUE(Numbers(game).empty());
    const uint64_t version = game.engine().scene()->visual_version();
    game.Frames(60);
    EXPECT_EQ(game.engine().scene()->visual_version(), version) << "nothing changes once it is over";
  }
}

// The box of every damage number on screen, with its pool.
struct Box {
  std::string pool;
  platform::Rect rect;
  float alpha;
};
std::vector<Box> Boxes(GameHarness& game) {
  std::vector<Box> out;
  for (const Shown& n : Numbers(game)) out.push_back({n.pool, n.rect, n.alpha});
  return out;
}
float Overlap(const platform::Rect& a, const platform::Rect& b) {
  const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// Fast taps at one point used to stack their numbers into one blob: each new number takes a
// spot the numbers in flight leave free.
TEST(HitEffects, NumbersOfFastTapsSpreadInsteadOfStacking) {
  struct Case {
    const char* name;
    int frames_between;
    float crit_level;  // "RestartUpgrade_1": 98 makes every tap a crit
  };
  for (const Case& c : {Case{"all in one frame", 0, 0}, Case{"ten a second", 6, 0},
                        Case{"thirty a second", 2, 0}, Case{"crits, ten a second", 6, 98}}) {
    SCOPED_TRACE(c.name);
    GameHarness game(Save([&](Prefs& p) { p.SetFloat(game::RestartUpgradeKey(1), c.crit_level); }));
    game.Frames(2);
    const platform::Rect canvas{0, 0, platform::kCanvasWidth, platform::kCanvasHeight};
    for (int tap = 0; tap < 8; ++tap) {
      game.TapProduct();
      game.Frames(std::max(1, c.frames_between));
      const auto boxes = Boxes(game);
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box& a = boxes[i];
        EXPECT_GE(a.rect.x, canvas.x);
        EXPECT_LE(a.rect.x + a.rect.w, canvas.w);
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
          // Numbers that have mostly faded may be passed by new ones.
          if (a.alpha < 0.5f || boxes[j].alpha < 0.5f) continue;
          EXPECT_LT(Overlap(a.rect, boxes[j].rect), 0.2f * a.rect.w * a.rect.h)
              << "tap " << tap << ": numbers " << i << " and " << j << " cover each other";
        }
      }
    }
  }
}

// The cooks' numbers rise beside the product and never cross its name.
TEST(HitEffects, CooksNumbersStayClearOfTheProductsName) {
  GameHarness game(Save([](Prefs& p) { p.SetFloat(game::kHelpersStrength, 2.5f); }));
  const platform::Rect name = game.Object("MainScreen/ProductName").WorldRect();
  const platform::Rect picture = game.Object("MainScreen/Product").WorldRect();
  int seen = 0;
  for (int frame = 0; frame < 240; ++frame) {
    game.Frames(1);
    for (const Box& b : Boxes(game)) {
      if (b.pool != "HelperNumber") continue;
      ++seen;
      EXPECT_EQ(Overlap(b.rect, name), 0) << "frame " << frame;
      EXPECT_EQ(Overlap(b.rect, picture), 0) << "frame " << frame;
    }
  }
  EXPECT_GT(seen, 100) << "the cooks hit all along";
}

// A value of 40 leaves a mix of plain taps and crits, where 98 would make them all crits. The
// sizes start at 0, meaning not seen yet, and the loop ends once all three are set or after 40
// taps. Even 40 crits of 6 take only 240 of the 1000 hit points, so taps alone cannot break the
// product.
TEST(HitEffects, ACritIsLargerThanATapAndAHelperHitSmaller) {
  GameHarness game(Save([](Prefs& p) {
    p.SetFloat(game::kHelpersStrength, 2);
    p.SetFloat(game::RestartUpgradeKey(1), 40);
  }));
  float tap = 0, crit = 0, helper = 0;
  for (int i = 0; i < 40 && (!tap || !crit || !helper); ++i) {
    game.TapProduct();
    game.Frames(3);
    for (const Shown& s : Numbers(game)) {
      if (s.pool == "TapNumber") tap = s.size;
      if (s.pool == "CritNumber") crit = s.size;
      if (s.pool == "HelperNumber") helper = s.size;
    }
  }
  // The product is 0 if any of the three sizes was never set, so this one check guards both
  // comparisons below.
  ASSERT_GT(tap * crit * helper, 0) << "all three kinds were seen";
  EXPECT_GT(crit, tap);
  EXPECT_LT(helper, tap);
}

// One tap of 3 is more than the 2 hit points set here, so the first tap breaks the product.
TEST(HitEffects, ABreakBurstsAndItsDropFliesToThePantryButton) {
  GameHarness game(Save([](Prefs& p) { p.SetFloat(game::kProdHp, 2); }));
  game.Frames(2);
  ASSERT_EQ(VisibleBurst(game), 0);
  game.TapProduct();
  game.Frames(1);
  EXPECT_GE(VisibleBurst(game), 10) << "sparks, the flash and the drop";

  platform::GameObject& drop = game.Object(std::string(kLayer) + "/Drop0");
  EXPECT_EQ(drop.Find("Amount")->GetComponent<platform::Text>()->text(), "+1");
  // The drop goes to the product shown next, so it carries that product's picture.
  EXPECT_EQ(drop.Find("Picture")->GetComponent<platform::Image>()->picture(),
            game.Object("MainScreen/Product").GetComponent<platform::Image>()->picture());
  platform::Rect pantry = game.Object("MainScreen/BottomBar/PantryButton").WorldRect();
  // `drop` is held by reference, so each call measures from where the drop is now to the centre of
  // the button.
  auto distance = [&] { return std::hypot(drop.WorldX() - pantry.cx(), drop.WorldY() - pantry.cy()); };
  const double start = distance();
  game.Frames(40);
  EXPECT_LT(distance(), start / 2) << "on its way to the pantry";
  // With the frame after the tap and the 40 above, this makes 61 frames since the break.
  game.Frames(20);
  EXPECT_EQ(VisibleBurst(game), 0) << "all gone after 0.8 s";
}

// Less motion, asked by the player's setting or by the system: the damage number stays where it
// landed at full strength, the burst and the drop stand still, the coins earned stand with their
// coin over the button that earned them, the level-up banner shows settled and at full strength
// with nothing redrawn, and all go at the end of their life. The player's setting wins over the
// system's wish either way.
TEST(HitEffects, StillMarksStandWhereTheyStartAndGo) {
  struct Case {
    const char* name;
    int reduce_motion;  // -1: no setting saved
    bool system_reduces_motion;
    bool still;
  };
  const Case cases[] = {
      {"nobody asks", -1, false, false},
      {"the system asks", -1, true, true},
      {"the player asks", 1, false, true},
      {"the player says no to the system", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HarnessOptions o = Save([&](Prefs& p) {
      p.SetFloat(game::kProdHp, 2);
      if (c.reduce_motion >= 0) p.SetInt(game::kReduceMotion, c.reduce_motion);
    });
    o.scene.system_reduces_motion = c.system_reduces_motion;
    GameHarness game(o);
    game.Frames(2);
    game.TapProduct();  // breaks it: a number, a burst and a drop
    game.Frames(1);
    auto first = Numbers(game);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_GE(VisibleBurst(game), 10);
    platform::GameObject& drop = game.Object(std::string(kLayer) + "/Drop0");
    platform::GameObject& spark = game.Object(std::string(kLayer) + "/Spark0");
    const float drop_y = drop.WorldY(), spark_x = spark.WorldX(), spark_y = spark.WorldY();
    game.Frames(20);
    auto later = Numbers(game);
    ASSERT_EQ(later.size(), 1u);
    if (c.still) {
      EXPECT_EQ(later[0].y, first[0].y) << "the number stays";
      EXPECT_EQ(later[0].alpha, 1) << "at full strength";
      EXPECT_EQ(drop.WorldY(), drop_y) << "the drop stays";
      EXPECT_EQ(spark.WorldX(), spark_x);
      EXPECT_EQ(spark.WorldY(), spark_y) << "the sparks stay";
    } else {
      EXPECT_LT(later[0].y, first[0].y - 20) << "the number rises";
      EXPECT_NE(drop.WorldY(), drop_y) << "the drop flies";
    }
    EXPECT_EQ(game.Get<game::HitEffects>().still(), c.still);
    game.Frames(40);
    EXPECT_TRUE(Numbers(game).empty());
    EXPECT_EQ(VisibleBurst(game), 0) << "all gone after their life";

    // Coins earned at a button, and a level gained.
    game.Get<game::HitEffects>().Earned(&game.Object("MainScreen/BottomBar/OrdersButton"), 25);
    game.Call("CoockingLevelHandler.IncrExp", 10);
    game.Frames(1);
    platform::GameObject& coins = game.Object("Popups/CoinFloats/CoinNumber0");
    auto coin_alpha = [&] { return coins.Find("Coin")->GetComponent<platform::Image>()->colour().a; };
    ASSERT_EQ(coins.Find("Text")->GetComponent<platform::Text>()->text(), "+25");
    EXPECT_GT(coin_alpha(), 0) << "the coin shows";
    const char* kBanner = "Popups/LevelUpFlourish/Banner";
    ASSERT_TRUE(game.Active(kBanner));
    platform::GameObject& banner = game.Object(kBanner);
    auto backdrop = [&] { return banner.Find("Backdrop")->GetComponent<platform::Image>()->colour().a; };
    const float coins_y = coins.WorldY(), banner_scale = banner.rect().scale, banner_alpha = backdrop();
    // The frames at which the scene changed (something else of the scene may change once).
    int changed = 0;
    for (int i = 0; i < 20; ++i) {
      const uint64_t version = game.engine().scene()->visual_version();
      game.Frames(1);
      changed += game.engine().scene()->visual_version() != version;
    }
    if (c.still) {
      EXPECT_EQ(coins.WorldY(), coins_y) << "the coins stay";
      EXPECT_EQ(coin_alpha(), 1) << "with their coin at full strength";
      EXPECT_EQ(banner_scale, 1) << "the banner shows settled";
      EXPECT_EQ(banner.rect().scale, 1);
      EXPECT_GT(banner_alpha, 0.9f) << "at full strength";
      EXPECT_LE(changed, 1) << "the marks are not redrawn frame after frame";
    } else {
      EXPECT_LT(coins.WorldY(), coins_y - 20) << "the coins rise";
      EXPECT_NE(banner.rect().scale, banner_scale) << "the banner pops up";
      EXPECT_GT(changed, 5) << "what moves is redrawn as it moves";
    }
    EXPECT_EQ(game.Get<game::LevelUpFlourish>().still(), c.still);
    game.Wait(game::LevelUpFlourish::kSeconds * 0.9f - 21.0f / 60);  // into the banner's last tenth
    ASSERT_TRUE(game.Active(kBanner));
    if (c.still) EXPECT_EQ(backdrop(), banner_alpha) << "the banner does not fade";
    else EXPECT_LT(backdrop(), banner_alpha) << "the banner fades";
    game.Wait(game::LevelUpFlourish::kSeconds * 0.1f + 0.05f);
    EXPECT_FALSE(game.Active(kBanner)) << "the banner goes after its time";
    EXPECT_EQ(coin_alpha(), 0) << "the coins went before it";
  }
}

// Each tap takes 3 from 10 hit points, so the bar should read 7/10 after one tap and 1/10 after
// three. The fourth tap takes more than the 1 point left and breaks the product.
TEST(HitEffects, TheBarShowsWhatIsLeftOfTheProduct) {
  GameHarness game(Save([](Prefs& p) { p.SetFloat(game::kProdHp, 10); }));
  game.Frames(1);
  platform::GameObject& bar = game.Object("MainScreen/ProductHpBar");
  platform::GameObject& fill = *bar.Find("Fill");
  // The filled part is the width of Fill over the width of the whole bar, so the expected values
  // do not depend on the bar's size in the layout.
  auto part = [&] { return fill.rect().w / bar.rect().w; };
  EXPECT_FLOAT_EQ(part(), 1) << "what the product has at the start counts as full";
  game.TapProduct();
  game.Frames(1);
  EXPECT_NEAR(part(), 0.7, 1e-5);
  game.TapProduct();
  game.TapProduct();
  game.Frames(1);
  EXPECT_NEAR(part(), 0.1, 1e-5);
  game.TapProduct();  // breaks: the next product is whole
  game.Frames(1);
  EXPECT_FLOAT_EQ(part(), 1);
  // A full bar alone does not show how many points the new product has. If the 2 points left over
  // from the breaking tap were carried on, it would start with 8 and this tap would leave 5, not
  // 7.
  game.TapProduct();
  game.Frames(1);
  EXPECT_NEAR(part(), 7.0 / 10.0, 1e-5) << "the new product's 10 hit points are the whole bar";
}

TEST(LevelUpFlourish, PlaysOnceForEachLevelGainedAndGoes) {
  GameHarness game(Save([](Prefs&) {}));
  game.Frames(2);
  const char* kBanner = "Popups/LevelUpFlourish/Banner";
  EXPECT_FALSE(game.Active(kBanner));
  game.Call("CoockingLevelHandler.IncrExp", 5);  // not enough for level 1
  game.Frames(2);
  EXPECT_FALSE(game.Active(kBanner));
  // The two calls add up to 10 experience, which reaches level 1, while the first 5 alone did not.
  game.Call("CoockingLevelHandler.IncrExp", 5);
  game.Frames(2);
  EXPECT_TRUE(game.Active(kBanner));
  EXPECT_EQ(game.TextOf("Popups/LevelUpFlourish/Banner/Title"), "Level 1!");
  // The wait uses the flourish's own constant, so the test follows a change of its length. Two
  // frames have already played, which puts the check past the end.
  game.Wait(game::LevelUpFlourish::kSeconds);
  EXPECT_FALSE(game.Active(kBanner));
  const uint64_t version = game.engine().scene()->visual_version();
  game.Frames(30);
  EXPECT_EQ(game.engine().scene()->visual_version(), version);
}

TEST(HitEffects, WithoutEffectsTheSceneHasNoneOfThem) {
  HarnessOptions o = Save([](Prefs&) {});
  // The option has to be set before the harness is constructed from `o`.
  o.scene.effects = false;
  GameHarness game(o);
  EXPECT_EQ(game.TryObject(kLayer), nullptr);
  EXPECT_EQ(game.TryObject("Popups/LevelUpFlourish"), nullptr);
  EXPECT_TRUE(game.TapProduct()) << "the product still takes taps";
}

}  // namespace
