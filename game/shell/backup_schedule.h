// BackupSchedule: when the rolling backups are taken: every kInterval seconds of play and at
// every quit (the bankruptcy takes its own just before it resets the run). The backup is taken
// at once and written by the backup writer, so a frame never waits for the disk; while backups
// cannot be written the save warning shows (SaveWarning) and the shelf tries again every
// kRetryInterval seconds.
//
// A quit whose save the newest backup already stands for writes none (RepeatsNewest): a start
// to look at the kitchen and go again would otherwise add a near-copy of the last backup each
// time, and ten of them would rotate every older restore point away.
#pragma once

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform {
class SaveKeeper;
struct SaveArchive;
}

namespace game {

class BackupSchedule final : public platform::Component {
  TK_COMPONENT(BackupSchedule)
 public:
  explicit BackupSchedule(KitchenState& state) : state_(state) {}

  static constexpr double kInterval = 600;
  static constexpr double kRetryInterval = 30;
  // A quit's save within this much play of the newest backup, and this much of the clock, is
  // the newest backup's moment give or take: the cooks' work in that much time is what a
  // restore of it could lose.
  static constexpr double kQuitRepeatPlay = 60;
  static constexpr double kQuitRepeatClock = 600;

  // Whether `newest` stands for the quit's backup `next`: taken in the same line of play (at a
  // quit or on the timer, not before a bankruptcy, an import or a restore, whose save is another
  // one), under kQuitRepeatPlay of play ("StatTimePlayed") and kQuitRepeatClock of the clock
  // before it. Anything it cannot read (a key missing, a time that does not parse, a clock
  // turned back) is no repeat.
  static bool RepeatsNewest(const platform::SaveArchive& newest, const platform::SaveArchive& next);

  // The seconds played since the last timed backup are the run's `play_since_backup`, so scene
  // reloads (bankruptcy, language) do not restart the count; a new process starts at 0.

  void Update() override;
  void OnApplicationQuit() override;

  // The keeper of the engine, or nullptr when nothing keeps backups.
  static platform::SaveKeeper* Keeper(const platform::Component& c);

 private:
  double since_retry_ = 0;
  KitchenState& state_;
};

}  // namespace game
