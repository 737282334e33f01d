/*
 * Adds up play time frame by frame and asks the engine's save keeper for a backup when the
 * interval fills, then once more at quit. While the keeper's shelf reports failing writes, the
 * same update also times the retries. The quit hands the keeper a comparison of two archives, so a
 * repeat is judged from what they hold.
 */
#include "game/shell/backup_schedule.h"

#include <optional>

#include "game/data/keys.h"
#include "platform/engine/engine.h"
#include "platform/save/save_keeper.h"
#include "platform/time/clock.h"

namespace game {

platform::SaveKeeper* BackupSchedule::Keeper(const platform::Component& c) {
  return c.engine().services().saves;
}

void BackupSchedule::Update() {
  platform::SaveKeeper* keeper = Keeper(*this);
  if (!keeper) return;
  state_.run.play_since_backup += frame_time();
  if (state_.run.play_since_backup >= kInterval) {
    // Set to zero rather than reduced by the interval, so one very long frame gives one backup,
    // not several.
    state_.run.play_since_backup = 0;
    keeper->BackUp("timer");
  }
  if (keeper->shelf().write_failing()) {
    since_retry_ += frame_time();
    if (since_retry_ >= kRetryInterval) {
      since_retry_ = 0;
      keeper->shelf().Retry();
    }
  } else {
    // Clearing the count makes the next failure wait the full 30 s before its first retry.
    since_retry_ = 0;
  }
}

bool BackupSchedule::RepeatsNewest(const platform::SaveArchive& newest,
                                   const platform::SaveArchive& next) {
  if (newest.reason != "quit" && newest.reason != "timer") return false;
  const std::optional<platform::LocalTime> then = platform::ParseLocalTime(newest.created);
  const std::optional<platform::LocalTime> now = platform::ParseLocalTime(next.created);
  if (!then || !now) return false;
  const double clock = now->SecondsSince(*then);
  if (clock < 0 || clock >= kQuitRepeatClock) return false;
  const platform::SavedKey* played_then = newest.save.FindKey(kStatTimePlayed);
  const platform::SavedKey* played_now = next.save.FindKey(kStatTimePlayed);
  if (!played_then || !played_now || played_then->type != platform::PrefType::Float ||
      played_now->type != platform::PrefType::Float)
    return false;
  const double play = static_cast<double>(played_now->float_value) -
                      static_cast<double>(played_then->float_value);
  // Play of 1200 s then and 1250 s now differs by 50 and is a repeat; 1260 s is not.
  return play >= 0 && play < kQuitRepeatPlay;
}

void BackupSchedule::OnApplicationQuit() {
  if (platform::SaveKeeper* keeper = Keeper(*this)) keeper->BackUp("quit", RepeatsNewest);
}

}  // namespace game
