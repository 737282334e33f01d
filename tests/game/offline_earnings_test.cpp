// The helpers' work while the game was closed: the estimate, its cap, the grant in one go, the
// panel, and "LastSession" so that an absence is paid once.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "game/data/keys.h"
#include "game/data/stats_saver.h"
#include "game/product_target/offline_grant.h"
#include "game/product_target/test_click_on_object_script.h"
#include "game/shell/away_text.h"
#include "platform/random/random.h"
#include "platform/time/clock.h"
#include "support/game_harness.h"

namespace {

using game::StatsSaver;
using game::TestClickOnObjectScript;
using testing_support::GameHarness;
using testing_support::HarnessOptions;
using testing_support::TempDir;
using Prefs = platform::PreferencesStore;

// The harness's clock starts at this moment.
platform::LocalTime HarnessStart() {
  static const platform::LocalTime start = [] {
    HarnessOptions o;
    o.boot = false;
    GameHarness game(o);
    return game.clock().Now();
  }();
  return start;
}

std::string Ago(double seconds) {
  platform::LocalTime t = HarnessStart();
  t.utc -= std::chrono::seconds(static_cast<int64_t>(seconds));
  return platform::FormatLocalTime(t);
}

struct Away {
  double seconds = 100;
  float strength = 10;
  float hp = 10;
  float upgrade4 = 0;
  float x2 = 0;
  int32_t multiplier = 1;
  std::string lang = "ru";
};

HarnessOptions Returning(Away a) {
  HarnessOptions o;
  o.before_boot = [a](Prefs& p, platform::DataDirectory&) {
    p.SetString(game::kLang, a.lang);
    p.SetString(game::kLastSession, Ago(a.seconds));
    p.SetFloat(game::kHelpersStrength, a.strength);
    p.SetFloat(game::kProdHp, a.hp);
    p.SetFloat(game::RestartUpgradeKey(4), a.upgrade4);
    p.SetFloat(game::kProdX2Chance, a.x2);
    p.SetInt(game::kAdProdsMultiplier, a.multiplier);
  };
  return o;
}

double Pantry(GameHarness& game) {
  double sum = 0;
  for (const auto& p : game.state().catalogs._all_prods) sum += p.prod_count;
  return sum;
}

// The tallies listed on the panel: "name (n), name (m), ".
std::vector<std::pair<std::string, uint64_t>> Listed(const std::string& text) {
  std::vector<std::pair<std::string, uint64_t>> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t open = text.find(" (", pos);
    std::size_t close = text.find("), ", open);
    if (open == std::string::npos || close == std::string::npos) break;
    out.emplace_back(text.substr(pos, open - pos),
                     std::stoull(text.substr(open + 2, close - open - 2)));
    pos = close + 3;
  }
  EXPECT_EQ(pos, text.size()) << "the list ends with \"), \": " << text;
  return out;
}

uint64_t ListedTotal(GameHarness& game) {
  uint64_t total = 0;
  for (const auto& [name, n] : Listed(game.FieldText("TestClickOnObjectScript", "prods_offline_text")))
    total += n;
  return total;
}

TEST(OfflineEarnings, HelpersCollectWhileAwayAndThePanelListsIt) {
  GameHarness game(Returning({}));  // 100 s x 10 x 0.75 / 10 hit points = 75 drops
  EXPECT_TRUE(game.Active("Popups/OfflinePanel"));
  EXPECT_EQ(game.FieldText("TestClickOnObjectScript", "while_offline_text"), "Помощники собрали");
  auto listed = Listed(game.FieldText("TestClickOnObjectScript", "prods_offline_text"));
  ASSERT_EQ(listed.size(), 2u) << "both unlocked products get some of 75";
  EXPECT_EQ(listed[0].first, "Яйцо");
  EXPECT_EQ(listed[1].first, "Свинина");
  EXPECT_EQ(listed[0].second + listed[1].second, 75u);
  EXPECT_EQ(game.state().catalogs._all_prods[0].prod_count, listed[0].second);
  EXPECT_EQ(game.state().catalogs._all_prods[1].prod_count, listed[1].second);
  EXPECT_EQ(Pantry(game), 75);
  // Saved once per product, and kept by a restart.
  game.Relaunch();
  EXPECT_EQ(Pantry(game), 75);

  game.Call("TestClickOnObjectScript.ClosePanel");
  EXPECT_FALSE(game.Active("Popups/OfflinePanel"));
}

TEST(OfflineEarnings, PanelHeadingInEnglish) {
  Away a;
  a.lang = "en";
  GameHarness game(Returning(a));
  EXPECT_EQ(game.FieldText("TestClickOnObjectScript", "while_offline_text"), "Helpers collected");
  EXPECT_EQ(Listed(game.FieldText("TestClickOnObjectScript", "prods_offline_text"))[0].first, "Egg");
}

// The summary says how long the player was gone, and when that was longer than the helpers
// work while the game is closed, how long they do.
TEST(OfflineEarnings, TheSummarySaysHowLongThePlayerWasAway) {
  struct Case {
    double seconds;
    float upgrade4;
    const char* lang;
    const char* said;
  };
  const Case cases[] = {
      {45, 0, "en", "You were away 45 s"},
      {100, 0, "ru", "Вас не было 1 мин"},
      {8100, 0, "en", "You were away 2 h 15 min"},
      {8100, 0, "ru", "Вас не было 2 ч 15 мин"},
      {36000, 0, "en", "You were away 10 h; the helpers work up to 3 h"},
      {36000, 180, "ru", "Вас не было 10 ч; помощники работают до 6 ч"},
      {93600, 30, "en", "You were away 1 d 2 h; the helpers work up to 3 h 30 min"},
      {93600, 30, "ru", "Вас не было 1 дн. 2 ч; помощники работают до 3 ч 30 мин"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Away a;
    a.seconds = c.seconds;
    a.upgrade4 = c.upgrade4;
    a.lang = c.lang;
    GameHarness game(Returning(a));
    ASSERT_TRUE(game.Active("Popups/OfflinePanel"));
    EXPECT_EQ(game.TextOf("Popups/OfflinePanel/Away"), c.said);
  }
}

TEST(DurationText, TheTwoLargestUnitsRoundedDown) {
  struct Case {
    int64_t seconds;
    const char* en;
    const char* ru;
  };
  const Case cases[] = {
      {-5, "0 s", "0 с"},          {0, "0 s", "0 с"},
      {59, "59 s", "59 с"},        {60, "1 min", "1 мин"},
      {3599, "59 min", "59 мин"},  {3600, "1 h", "1 ч"},
      {3660, "1 h 1 min", "1 ч 1 мин"},
      {89999, "1 d", "1 дн."},     {90061, "1 d 1 h", "1 дн. 1 ч"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::DurationText(c.seconds, true), c.en) << c.seconds;
    EXPECT_EQ(game::DurationText(c.seconds, false), c.ru) << c.seconds;
  }
}

TEST(OfflineEarnings, CloseButtonHidesThePanel) {
  GameHarness game(Returning({}));
  EXPECT_TRUE(game.Tap("Popups/OfflinePanel/CloseButton"));
  EXPECT_FALSE(game.Active("Popups/OfflinePanel"));
}

// The summary is a dialog: until it is closed no tap reaches the screen under it, the bottom bar
// included.
TEST(OfflineEarnings, TheSummaryTakesEveryTapUntilItIsClosed) {
  HarnessOptions o = Returning({});
  auto returning = o.before_boot;
  o.before_boot = [returning](Prefs& p, platform::DataDirectory& files) {
    returning(p, files);
    p.SetFloat(game::kProdsSmashedFixed, 5);  // every bar button shown
    p.SetFloat(game::kDishesCoockedFixed, 150);
    p.SetFloat(game::kDishesCoocked, 150);
  };
  GameHarness game(o);
  ASSERT_TRUE(game.Active("Popups/OfflinePanel"));
  const char* bar[] = {"OrdersButton", "RecipesButton", "PantryButton", "WeaponsButton",
                       "HelpersButton", "BankruptcyButton"};
  for (const char* name : bar) {
    const std::string path = std::string("MainScreen/BottomBar/") + name;
    ASSERT_TRUE(game.Active(path)) << name;
    EXPECT_FALSE(game.Tap(path)) << name;
    game.Frames(1);
  }
  EXPECT_FALSE(game.TapProduct());
  for (const char* panel : {"WeaponsPanel", "HelpersPanel", "OrdersPanel", "RecipesPanel",
                            "PantryPanel", "BankruptcyPanel"})
    EXPECT_FALSE(game.Active(panel)) << panel;
  EXPECT_TRUE(game.Active("Popups/OfflinePanel"));
  ASSERT_TRUE(game.Tap("Popups/OfflinePanel/CloseButton"));
  EXPECT_TRUE(game.Tap("MainScreen/BottomBar/WeaponsButton"));
  game.Frames(1);
  EXPECT_TRUE(game.Active("WeaponsPanel"));
}

TEST(OfflineEarnings, AbsenceIsCappedByTheOfflineUpgrade) {
  struct Case {
    double seconds;
    float upgrade4;
    uint64_t drops;  // strength 10, 10 hit points: 0.75 drops per second
  };
  for (const Case& c : {Case{36000, 0, 8100}, Case{36000, 180, 16200}, Case{10800, 0, 8100},
                        Case{11000, 0, 8100}, Case{11000, 60, 8250}}) {
    Away a;
    a.seconds = c.seconds;
    a.upgrade4 = c.upgrade4;
    GameHarness game(Returning(a));
    EXPECT_EQ(ListedTotal(game), c.drops) << c.seconds << " s at level " << c.upgrade4;
    EXPECT_EQ(Pantry(game), c.drops);
  }
}

TEST(OfflineEarnings, EstimateRoundsHalfToEven) {
  struct Case {
    float strength;
    int32_t seconds;
    float hp;
    double count;
  };
  for (const Case& c : {Case{1, 2, 3, 0}, Case{1, 4, 3, 1}, Case{2, 1, 3, 0}, Case{2, 3, 3, 2},
                        Case{10, 100, 10, 75}, Case{1, 100, 0, 75}, Case{1, 100, -5, 75},
                        Case{10, -100, 10, -75}}) {
    EXPECT_EQ(TestClickOnObjectScript::OfflineCount(c.strength, 0.75f, c.seconds, c.hp), c.count)
        << c.strength << " x " << c.seconds << " / " << c.hp;
  }
  // 0.5 grants nothing, 1.5 grants 2, 2.5 grants 2.
  EXPECT_EQ(TestClickOnObjectScript::OfflineCount(2, 0.75f, 1, 3), 0);    // 0.5
  EXPECT_EQ(TestClickOnObjectScript::OfflineCount(2, 0.75f, 3, 3), 2);    // 1.5
  EXPECT_EQ(TestClickOnObjectScript::OfflineCount(10, 0.75f, 1, 3), 2);   // 2.5
}

TEST(OfflineEarnings, NothingIsPaidWithoutAnAbsenceToPay) {
  struct Case {
    const char* what;
    std::function<void(Prefs&)> keys;
  };
  const std::vector<Case> cases = {
      {"no LastSession", [](Prefs& p) { p.DeleteKey(game::kLastSession); }},
      {"not a date", [](Prefs& p) { p.SetString(game::kLastSession, "yesterday-ish"); }},
      {"clock set back", [](Prefs& p) { p.SetString(game::kLastSession, Ago(-3600)); }},
      {"no helpers", [](Prefs& p) { p.SetFloat(game::kHelpersStrength, 0); }},
      {"under half a drop", [](Prefs& p) { p.SetString(game::kLastSession, Ago(0)); }},
  };
  for (const Case& c : cases) {
    HarnessOptions o = Returning({});
    auto base = o.before_boot;
    o.before_boot = [base, c](Prefs& p, platform::DataDirectory& f) {
      base(p, f);
      c.keys(p);
    };
    GameHarness game(o);
    EXPECT_FALSE(game.Active("Popups/OfflinePanel")) << c.what;
    EXPECT_EQ(game.FieldText("TestClickOnObjectScript", "prods_offline_text"), "") << c.what;
    EXPECT_EQ(Pantry(game), 0) << c.what;
    // The start stamps the session, so the next start counts from here.
    EXPECT_EQ(game.prefs().GetString(game::kLastSession),
              platform::FormatLocalTime(game.clock().Now()))
        << c.what;
  }
}

TEST(OfflineEarnings, ProductAtZeroHitPointsIsEstimatedWithOne) {
  Away a;
  a.strength = 1;
  a.hp = 0;
  GameHarness game(Returning(a));
  EXPECT_EQ(ListedTotal(game), 75u);
}

TEST(OfflineEarnings, AnAbsenceIsPaidOnceEvenAfterACrash) {
  TempDir dir;
  HarnessOptions o = Returning({3600, 10, 10});
  double pantry = 0;
  {
    GameHarness first(dir.path(), o);
    EXPECT_EQ(ListedTotal(first), 2700u);
    first.Wait(90);
    // Refreshed once a minute while the game runs.
    platform::LocalTime stamp = *platform::ParseLocalTime(first.prefs().GetString(game::kLastSession));
    EXPECT_GE(stamp.SecondsSince(HarnessStart()), 60);
    EXPECT_LT(stamp.SecondsSince(HarnessStart()), 90);
    pantry = Pantry(first);  // the offline grant and the drops of the 90 seconds played
    // Leaves without a pause: the process dies here.
  }
  HarnessOptions again;
  GameHarness second(dir.path(), again);  // same save, and its clock is back at the start time
  EXPECT_FALSE(second.Active("Popups/OfflinePanel"));
  EXPECT_EQ(Pantry(second), pantry);
}

TEST(OfflineEarnings, PauseStampsTheSessionAndRelaunchPaysTheTimeAway) {
  GameHarness game;
  game.prefs().SetFloat(game::kHelpersStrength, 10);
  game.prefs().SetInt(game::kAdProdsMultiplier, 1);
  game.Pause(true);
  EXPECT_EQ(game.prefs().GetString(game::kLastSession), platform::FormatLocalTime(game.clock().Now()));
  game.Pause(false);
  game.Relaunch(200);  // 150 drops
  EXPECT_EQ(ListedTotal(game), 150u);
}

TEST(OfflineEarnings, LanguageSwitchDoesNotPayTheSameAbsenceAgain) {
  GameHarness game(Returning({3600, 10, 10}));
  ASSERT_EQ(Pantry(game), 2700);
  // As if the start had not stamped it (nor seen the time since).
  const auto unstamp = [&] {
    game.prefs().SetString(game::kLastSession, Ago(3600));
    game.prefs().SetString(game::kLatestSeenTime, Ago(3600));
  };
  unstamp();
  game.Call("LangChanger.ChangeLang");
  game.Frames(1);
  EXPECT_EQ(game.prefs().GetString(game::kLang), "en");
  EXPECT_FALSE(game.Active("Popups/OfflinePanel"));
  EXPECT_EQ(Pantry(game), 2700);
  // The next plain reload pays again as usual (the switch's flag is cleared).
  unstamp();
  game.Reload();
  EXPECT_TRUE(game.Active("Popups/OfflinePanel"));
}

// One helper hit destroys one product at most, and the helpers hit every 0.75 s: strong helpers
// against a weak product earn no more while the game is closed than those hits (rounded down),
// however large the estimate. Granted at once.
TEST(OfflineEarnings, CountsAreBoundedByTheHelpersHits) {
  struct Case {
    double seconds;
    float strength;  // the product has 10 hit points
    float upgrade4;
    uint64_t drops;
  };
  for (const Case& c : {Case{35, 1e6f, 0, 46}, Case{100, 18, 0, 133}, Case{100, 17, 0, 128},
                        Case{10800, 1e6f, 0, 14400}, Case{36000, 1e6f, 180, 28800},
                        Case{10800, std::numeric_limits<float>::max(), 0, 14400}}) {
    Away a;
    a.seconds = c.seconds;
    a.strength = c.strength;
    a.upgrade4 = c.upgrade4;
    GameHarness game(Returning(a));
    EXPECT_EQ(ListedTotal(game), c.drops) << c.seconds << " s, strength " << c.strength;
    EXPECT_EQ(Pantry(game), static_cast<double>(c.drops));
  }
}

TEST(OfflineEarnings, DoubledDropsAndTheBonusMultiplyTheUnits) {
  Away a;
  a.seconds = 10800;
  a.x2 = 100;
  a.multiplier = 2;
  GameHarness game(Returning(a));
  EXPECT_EQ(ListedTotal(game), 8100u);
  EXPECT_EQ(Pantry(game), 8100 * 4);
}

TEST(OfflineGrant, SplitFollowsTheUniformPickAndTheDoubleChance) {
  platform::Random random(7);
  std::vector<int32_t> ids = {0, 1, 2, 3};
  auto shares = game::SplitOfflineDrops(1000000, ids, 0.3, random.engine());
  uint64_t total = 0;
  for (const auto& s : shares) {
    total += s.drops;
    // 250000 each, standard deviation about 433.
    EXPECT_NEAR(static_cast<double>(s.drops), 250000, 2500) << s.prod_id;
    EXPECT_NEAR(static_cast<double>(s.doubled), 0.3 * s.drops, 2500) << s.prod_id;
  }
  EXPECT_EQ(total, 1000000u);
  // One product takes everything; a single drop lands somewhere.
  EXPECT_EQ(game::SplitOfflineDrops(5, {7}, 0, random.engine())[0].drops, 5u);
  auto one = game::SplitOfflineDrops(1, ids, 1, random.engine());
  uint64_t sum = 0, doubled = 0;
  for (const auto& s : one) { sum += s.drops; doubled += s.doubled; }
  EXPECT_EQ(sum, 1u);
  EXPECT_EQ(doubled, 1u);
}

TEST(OfflineGrant, DoubleChanceMatchesTheLiveRoll) {
  struct Case {
    float chance;
    double p;
  };
  for (const Case& c : {Case{0, 0}, Case{-3, 0}, Case{2, 0.02}, Case{2.5f, 0.03}, Case{99.5f, 1},
                        Case{100, 1}, Case{250, 1},
                        Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
    EXPECT_DOUBLE_EQ(game::DoubleDropProbability(c.chance), c.p) << c.chance;
    // The live roll: doubled when chance > r, r in [0, 100).
    int hits = 0;
    for (int r = 0; r < 100; ++r) hits += c.chance > static_cast<float>(r);
    EXPECT_DOUBLE_EQ(hits / 100.0, c.p) << c.chance;
  }
}

}  // namespace

namespace {

// One start of a clock story: the clock moves by `away` seconds while the game is closed (and
// to another UTC offset when one is given), the start pays for `paid` seconds, then the player
// plays for `play` seconds before quitting.
struct ClockStep {
  double away;
  std::optional<int32_t> offset;
  double paid;
  double play = 0;
};

struct ClockStory {
  const char* what;
  int32_t first_offset;
  std::vector<ClockStep> steps;
};

std::chrono::sys_seconds LatestSeen(GameHarness& game) {
  auto seen = platform::ParseLocalTime(game.prefs().GetString(game::kLatestSeenTime));
  EXPECT_TRUE(seen) << "LatestSeenTime is always a date and time after a start";
  return seen ? seen->utc : std::chrono::sys_seconds{};
}

}  // namespace

TEST(HonestClock, AnAbsenceIsPaidOnlyForTimeNotSeenBefore) {
  const std::vector<ClockStory> stories = {
      // Forward two hours, play, back, play, forward again: only the two minutes not yet seen.
      {"forward, back, forward", 0,
       {{7200, {}, 7200, 120}, {-7200, {}, 0, 120}, {7200, {}, 120}}},
      // Set back an hour: nothing; the time up to where it had been pays nothing either.
      {"set back", 0, {{-3600, {}, 0}, {1800, {}, 0}, {3600, {}, 1800}}},
      // Daylight saving: the local time jumps an hour forward (spring) or back (autumn).
      {"daylight saving", 3600, {{3600, 7200, 3600}, {1800, 3600, 1800}}},
      // Flying west and east: what passed, whatever the local clock says.
      {"time zones", 3 * 3600, {{7200, -5 * 3600, 7200}, {3600, 9 * 3600, 3600}}},
  };
  for (const ClockStory& story : stories) {
    HarnessOptions o = Returning({0, 10, 10});
    GameHarness game(o);
    game.clock().SetUtcOffset(story.first_offset);
    game.Relaunch(0);  // LastSession now carries the first offset
    std::chrono::sys_seconds latest = LatestSeen(game);
    for (std::size_t i = 0; i < story.steps.size(); ++i) {
      const ClockStep& step = story.steps[i];
      game.Relaunch(step.away, [&](platform::FakeClock& clock) {
        if (step.offset) clock.SetUtcOffset(*step.offset);
      });
      const float hp = game.Get<TestClickOnObjectScript>().product_hp;
      const double expected = TestClickOnObjectScript::OfflineCount(
          10, 0.75f, static_cast<int32_t>(step.paid), hp);
      EXPECT_EQ(static_cast<double>(ListedTotal(game)), expected)
          << story.what << ", start " << i + 1 << ": " << step.paid << " s";
      // The saved moment never goes back, and follows the clock when it moves on.
      const std::chrono::sys_seconds now = LatestSeen(game);
      EXPECT_GE(now, latest) << story.what << ", start " << i + 1;
      EXPECT_EQ(now, std::max(latest, game.clock().Now().utc)) << story.what << ", start " << i + 1;
      latest = now;
      game.Wait(step.play, 1.0f);
      latest = std::max(latest, LatestSeen(game));
    }
  }
}

TEST(HonestClock, ADamagedLatestMomentFallsBackToTheLastSession) {
  for (const char* damage : {"soon", ""}) {
    HarnessOptions o = Returning({100, 10, 10});
    auto base = o.before_boot;
    o.before_boot = [base, damage](Prefs& p, platform::DataDirectory& f) {
      base(p, f);
      p.SetString(game::kLatestSeenTime, damage);
    };
    GameHarness game(o);
    EXPECT_EQ(ListedTotal(game), 75u) << '"' << damage << '"';
    EXPECT_EQ(game.prefs().GetString(game::kLatestSeenTime),
              platform::FormatLocalTime(game.clock().Now()));
  }
}

// A clock once far ahead, or a save imported from one, left a latest moment in the future. Put
// right, it costs at most one cap of the absences (3 h at offline level 0, 6 h at 180) and pays
// again after: the latest moment is held one cap ahead of the clock at most. At 0.75 drops a
// second (strength 10, 10 hit points), an hour pays 2700.
TEST(HonestClock, AClockFarAheadAndPutRightCostsAtMostOneCap) {
  struct Case {
    const char* seen;
    float upgrade4;
    double cap;
  };
  for (const Case& c : {Case{"2100-01-01 00:00:00 +0000", 0, 10800},
                        Case{"9999-12-31 23:59:59 +0000", 0, 10800},
                        Case{"2100-01-01 00:00:00 +0000", 180, 21600}}) {
    SCOPED_TRACE(std::string(c.seen) + " at level " + std::to_string(c.upgrade4));
    Away a;
    a.seconds = 3600;
    a.upgrade4 = c.upgrade4;
    HarnessOptions o = Returning(a);
    auto base = o.before_boot;
    o.before_boot = [base, c](Prefs& p, platform::DataDirectory& f) {
      base(p, f);
      p.SetString(game::kLatestSeenTime, c.seen);
    };
    GameHarness game(o);
    EXPECT_EQ(ListedTotal(game), 0u) << "the hour before the start is within the cap";
    const auto bound = game.clock().Now().utc + std::chrono::seconds(static_cast<int64_t>(c.cap));
    EXPECT_EQ(LatestSeen(game), bound) << "held one cap ahead of the clock";
    game.Relaunch(c.cap - 600);
    EXPECT_EQ(ListedTotal(game), 0u) << "not yet past the held moment";
    game.Relaunch(600 + 3600);
    EXPECT_EQ(ListedTotal(game), 2700u) << "the hour past it";
    game.Relaunch(3600);
    EXPECT_EQ(ListedTotal(game), 2700u) << "and every hour after";
  }
}
