#include "game/shell/backup_schedule.h"

#include "platform/engine/engine.h"
#include "platform/save/save_keeper.h"

namespace game {

platform::SaveKeeper* BackupSchedule::Keeper(const platform::Component& c) {
  return c.engine().services().saves;
}

void BackupSchedule::Update() {
  platform::SaveKeeper* keeper = Keeper(*this);
  if (!keeper) return;
  state_.run.play_since_backup += frame_time();
  if (state_.run.play_since_backup >= kInterval) {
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
    since_retry_ = 0;
  }
}

void BackupSchedule::OnApplicationQuit() {
  if (platform::SaveKeeper* keeper = Keeper(*this)) keeper->BackUp("quit");
}

}  // namespace game
