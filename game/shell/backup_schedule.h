// BackupSchedule: when the rolling backups are taken: every kInterval seconds of play and at
// every quit (the bankruptcy takes its own just before it resets the run). The backup is taken
// at once and written by the backup writer, so a frame never waits for the disk; while backups
// cannot be written the save warning shows (SaveWarning) and the shelf tries again every
// kRetryInterval seconds.
#pragma once

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform {
class SaveKeeper;
}

namespace game {

class BackupSchedule final : public platform::Component {
  TK_COMPONENT(BackupSchedule)
 public:
  explicit BackupSchedule(KitchenState& state) : state_(state) {}

  static constexpr double kInterval = 600;
  static constexpr double kRetryInterval = 30;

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
