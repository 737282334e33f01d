// The quit's backup is left out when the newest backup already stands for the save: within a
// minute of play and ten minutes of the clock of it, in the same line of play. Repeated short
// starts then keep the older restore points instead of rotating them away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/keys.h"
#include "game/shell/backup_schedule.h"
#include "save_fixture.h"
#include "support/game_harness.h"

namespace {

using game::BackupSchedule;
using platform::SaveArchive;
using platform::SavedKey;
using testing_support::GameHarness;

// Fills just the reason, the creation time and the saved keys, the three things the cases below
// vary; the rest of the archive keeps its defaults.
SaveArchive Backup(const char* reason, const char* created, std::vector<SavedKey> keys) {
  SaveArchive a;
  a.reason = reason;
  a.created = created;
  a.save.keys = std::move(keys);
  return a;
}

// Time played is saved as a float, in seconds. The case that stores the same 1000 as an int is
// expected not to match, so the key's type counts as well as its value.
SavedKey Played(float seconds) { return SavedKey::Float(game::kStatTimePlayed, seconds); }

TEST(QuitBackup, TheNewestStandsForItWithinAMinuteOfPlayAndTenOfTheClockInTheSameLineOfPlay) {
  // The quit each case is measured against: 1000 s of play at 08:10:00 UTC.
  const SaveArchive next = Backup("quit", "2027-01-02 08:10:00 +0000", {Played(1000)});
  struct Case {
    const char* what;
    SaveArchive newest;
    bool repeats;
  };
  // Both limits are exclusive. Play of 941 leaves 59 s and repeats, while 940 leaves exactly 60 s
  // and does not; 08:01:00 is 9 minutes back and repeats, while 08:00:00 is exactly 10 and does
  // not. Offsets are applied before comparing: 10:09:30 +0200 is 08:09:30 UTC. A newest backup
  // that is ahead, by one second of clock or of play, never repeats.
  const std::vector<Case> cases = {
      {"a quit a frame before", Backup("quit", "2027-01-02 08:10:00 +0000", {Played(999.98f)}), true},
      {"the timer 59 s of play and 9 min before", Backup("timer", "2027-01-02 08:01:00 +0000", {Played(941)}), true},
      {"another time zone, 30 s before", Backup("quit", "2027-01-02 10:09:30 +0200", {Played(990)}), true},
      {"a minute of play before", Backup("quit", "2027-01-02 08:09:00 +0000", {Played(940)}), false},
      {"ten minutes of the clock before (the cooks worked meanwhile)",
       Backup("quit", "2027-01-02 08:00:00 +0000", {Played(999)}), false},
      {"before a bankruptcy", Backup("bankruptcy", "2027-01-02 08:10:00 +0000", {Played(1000)}), false},
      {"before an import", Backup("import", "2027-01-02 08:10:00 +0000", {Played(1000)}), false},
      {"before a restore", Backup("restore", "2027-01-02 08:10:00 +0000", {Played(1000)}), false},
      {"a clock turned back", Backup("quit", "2027-01-02 08:10:01 +0000", {Played(1000)}), false},
      {"more play than now (another save)", Backup("quit", "2027-01-02 08:10:00 +0000", {Played(1001)}), false},
      {"no time played", Backup("quit", "2027-01-02 08:10:00 +0000", {}), false},
      {"time played of another type", Backup("quit", "2027-01-02 08:10:00 +0000",
                                             {SavedKey::Int(game::kStatTimePlayed, 1000)}), false},
      {"a time that does not parse", Backup("quit", "yesterday", {Played(1000)}), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BackupSchedule::RepeatsNewest(c.newest, next), c.repeats) << c.what;
  // The table varies only the newest backup, so the key missing from the new one is checked here,
  // with reason and time equal.
  EXPECT_FALSE(BackupSchedule::RepeatsNewest(
      Backup("quit", "2027-01-02 08:10:00 +0000", {Played(1000)}),
      Backup("quit", "2027-01-02 08:10:00 +0000", {})))
      << "no time played now";
}

// Through the game: the play counts across starts, and the clock's ten minutes count time away.
TEST(QuitBackup, ShortStartsAddNoBackupUntilAMinuteOfPlayOrTenMinutesAway) {
  GameHarness game(save_fixture::WithBackups());
  // Waits for the shelf first, so that a backup still being written is counted.
  auto count = [&] {
    game.saves().shelf().Wait();
    return game.saves().shelf().List().size();
  };
  game.Relaunch(0);
  EXPECT_EQ(count(), 1u) << "the first quit: nothing to stand for it";
  // A quit that is left out does not move the reference point: play keeps adding up from the first
  // quit's backup, 15 + 15 + 15 = 45 s, then 16 more makes 61.
  for (int i = 0; i < 3; ++i) {
    game.Wait(15, 1.0f);
    game.Relaunch(0);
  }
  EXPECT_EQ(count(), 1u) << "45 s of play in three starts";
  game.Wait(16, 1.0f);
  game.Relaunch(0);
  EXPECT_EQ(count(), 2u) << "61 s of play since the newest";
  // The quit comes before the 601 s away, so only the next quit sees the clock past 600 s.
  game.Relaunch(601);
  EXPECT_EQ(count(), 2u) << "this quit was at once";
  game.Relaunch(0);
  ASSERT_EQ(count(), 3u) << "ten minutes away: the cooks' work is new";
  EXPECT_EQ(game.saves().shelf().List()[0].reason, "quit");
}

}  // namespace
