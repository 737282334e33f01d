// The game on a small disk that fills up while it is played: it keeps playing from memory, shows
// the player one warning, keeps what it could not write, and once there is room again loses
// nothing - whether room comes back before the next change or only before the player quits.
#include <gtest/gtest.h>

#include <vector>

#include "game/data/keys.h"
#include "game/data/stats_saver.h"
#include "kitchen_helpers.h"
#include "platform/prefs/saved_store.h"
#include "support/game_harness.h"
#include "support/small_disk.h"

namespace {

using testing_support::GameHarness;
using testing_support::SmallDisk;

// What a player would lose: the pantry, the dish stock and the counters of the run.
struct Progress {
  std::vector<double> pantry, stock;
  std::vector<float> floats;
  bool operator==(const Progress&) const = default;
};

Progress Snapshot(GameHarness& game) {
  Progress p;
  for (const auto& prod : game.state().catalogs._all_prods) p.pantry.push_back(prod.prod_count);
  for (const auto& dish : game.state().catalogs._all_dishes) p.stock.push_back(dish.dish_count);
  for (const char* key : {game::kMoney, game::kProdsSmashed, game::kProdsSmashedFixed,
                          game::kDishesCoocked, game::kDishesCoockedFixed, game::kHatLevelExp,
                          game::kProdHp})
    p.floats.push_back(game.prefs().GetFloat(key));
  return p;
}

// Takes the disk's last free bytes once the game's writers are idle. A write still running while
// the filler fills would give bytes back after it: its failed temporary file is removed, or its
// replaced file's old copy freed by the rename. The next write then fits, and the episode ends
// with "writing works again" that no room coming back caused.
void KeepFull(GameHarness& game, SmallDisk& disk) {
  game.files().Flush();
  dynamic_cast<platform::SavedStore&>(game.prefs()).WaitForDisk();
  disk.Fill();
}

// Taps with frames between them. With `full` given, the disk is kept full before each tap: the
// store gives space back now and then (its journal is cut back after checkpoints), which would
// end the episode early.
void Tap(GameHarness& game, int taps, SmallDisk* full = nullptr) {
  for (int i = 0; i < taps; ++i) {
    if (full) KeepFull(game, *full);
    game.TapProduct();
    game.Frames(1);
  }
}

int Count(const std::vector<std::string>& lines, std::string_view text) {
  int n = 0;
  for (const auto& l : lines) n += l.find(text) != std::string::npos;
  return n;
}

// The log as a failure message shows it, one line each.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += "\n  " + l;
  return all;
}

// Files written by the background writer, as the app writes them.
testing_support::HarnessOptions AsTheAppRuns() {
  testing_support::HarnessOptions o;
  o.background_writes = true;
  return o;
}

constexpr const char* kWarning = "MainScreen/SaveWarningText";
// What the player reads, word for word.
constexpr const char* kWarningRu =
    "Не удаётся сохранить игру: диск заполнен или защищён от записи. Игра продолжается, "
    "сохранение будет повторено.";
constexpr const char* kWarningEn =
    "Cannot save the game: the disk is full or read-only. Playing on; saving will be retried.";

// The label is worded on start, in the player's language, and hidden while saving works.
TEST(SaveWarning, IsWordedInThePlayersLanguage) {
  for (auto [lang, text] : {std::pair{"ru", kWarningRu}, std::pair{"en", kWarningEn},
                            std::pair{"de", kWarningRu}}) {
    testing_support::HarnessOptions o;
    o.before_boot = [lang](platform::PreferencesStore& p, platform::DataDirectory&) {
      p.SetString(game::kLang, lang);
    };
    GameHarness game(o);
    game.Frames(1);
    EXPECT_EQ(game.TextOf(kWarning), text) << lang;
    EXPECT_FALSE(game.Active(kWarning)) << lang;
  }
}

class GameOnAFullDisk : public ::testing::TestWithParam<bool> {};

TEST_P(GameOnAFullDisk, PlaysOnWarnsOnceAndLosesNothing) {
  const bool room_before_next_change = GetParam();
  SmallDisk disk(4 << 20);
  if (!disk.ok()) GTEST_SKIP() << disk.reason();
  GameHarness game(disk.path() / "data", AsTheAppRuns());
  Tap(game, 25);  // a few products broken and dropped
  EXPECT_FALSE(game.Active(kWarning));

  KeepFull(game, disk);
  game.TakeLog();
  Tap(game, 40, &disk);
  KeepFull(game, disk);
  kitchen_test::GrantRecipe(game, 0, 10);
  kitchen_test::OpenStation(game, 0);
  ASSERT_TRUE(kitchen_test::AmountButton(game, 1).Click());  // cook 10 portions
  game.Frames(1);
  ASSERT_EQ(game.state().catalogs._all_dishes[0].dish_count, 10);
  game.Object("CoockingPanel").SetActive(false);
  game.Frames(1);

  EXPECT_TRUE(game.Active(kWarning));
  EXPECT_EQ(game.TextOf(kWarning), kWarningRu);
  // A scene reload while the disk is full reads the unsaved files back, not the stale ones.
  const Progress before_reload = Snapshot(game);
  KeepFull(game, disk);
  game.Call("LangChanger.ChangeLang");
  game.Frames(2);
  EXPECT_EQ(Snapshot(game), before_reload);
  EXPECT_TRUE(game.Active(kWarning));
  EXPECT_EQ(game.TextOf(kWarning), kWarningEn);
  Tap(game, 15, &disk);
  for (int i = 0; i < 10; ++i) {
    KeepFull(game, disk);
    game.Frames(60);
  }
  auto lines = game.TakeLog();
  EXPECT_EQ(Count(lines, "cannot be saved"), 1)
      << "the player is warned once per episode; the log:" << Joined(lines);
  EXPECT_LE(Count(lines, "DataDirectory:"), 1)
      << "no line per failed write; the log:" << Joined(lines);

  const Progress played = room_before_next_change ? Progress{} : Snapshot(game);
  disk.Free();
  Progress expected = played;
  if (room_before_next_change) {
    Tap(game, 12);  // the next change, or the retry a second later, writes what was waiting
    game.Frames(60);
    game.files().Flush();
    EXPECT_FALSE(game.files().write_failing());
    EXPECT_TRUE(game.Active(kWarning)) << "the warning stays a few seconds after the disk is back";
    game.Frames(6 * 60);
    EXPECT_FALSE(game.Active(kWarning));
    EXPECT_TRUE(game.LogContains("saving works again"));
    expected = Snapshot(game);
  }
  game.Relaunch(0);
  EXPECT_EQ(Snapshot(game), expected);
  EXPECT_FALSE(game.Active(kWarning));
  EXPECT_GT(expected.pantry[0] + expected.pantry[1], 0);
  EXPECT_EQ(expected.stock[0], 10);
}

INSTANTIATE_TEST_SUITE_P(RoomComesBack, GameOnAFullDisk, ::testing::Values(true, false),
                         [](const auto& info) {
                           return info.param ? "BeforeTheNextChange" : "OnlyBeforeQuit";
                         });

// A full disk that never frees up: the game runs on, and nothing it wrote earlier is damaged.
TEST(GameOnAFullDisk, EarlierSaveStaysWholeWhenRoomNeverComesBack) {
  SmallDisk disk(4 << 20);
  if (!disk.ok()) GTEST_SKIP() << disk.reason();
  const auto data = disk.path() / "data";
  Progress saved;
  {
    GameHarness game(data, AsTheAppRuns());
    Tap(game, 25);
    game.Relaunch(0);
    saved = Snapshot(game);
    disk.Fill();
    Tap(game, 40);
    game.Frames(1200);
    EXPECT_TRUE(game.Active(kWarning));
  }
  disk.Free();
  GameHarness again(data, AsTheAppRuns());
  const Progress reopened = Snapshot(again);
  // Every count is at least what was saved before the disk filled (writes that made it through
  // before it was full count too), and every file still parses: nothing was moved aside.
  for (std::size_t i = 0; i < saved.pantry.size(); ++i) EXPECT_GE(reopened.pantry[i], saved.pantry[i]);
  EXPECT_GE(reopened.floats[1], saved.floats[1]);
  EXPECT_FALSE(again.LogContains("moved aside"));
}

}  // namespace
