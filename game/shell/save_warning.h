// SaveWarning: tells the player, once, that the game cannot save (a full or read-only disk), and
// keeps trying. The preferences store and the data directory keep every change in memory while
// their writes fail and write it again at their next change; this component shows the warning
// label while either of them is failing (until saving has worked again for a few seconds), and
// retries the unsaved files every second and at pause and quit, so nothing waits for the next
// drop or cooking once there is room again.
#pragma once

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform {
class Text;
}

namespace game {

class SaveWarning final : public platform::Component {
  TK_COMPONENT(SaveWarning)
 public:
  explicit SaveWarning(KitchenState& state) : state_(state) {}

  // Texts of the warning.
  static constexpr const char* kTextRu =
      "Не удаётся сохранить игру: диск заполнен или защищён от записи. Игра продолжается, "
      "сохранение будет повторено.";
  static constexpr const char* kTextEn =
      "Cannot save the game: the disk is full or read-only. Playing on; saving will be retried.";
  // Seconds of play between two retries of the unsaved files (a retry on a full disk fails in a
  // few system calls).
  static constexpr float kRetryInterval = 1;
  // Seconds that saving must work without a failure before the warning goes: on a disk that is
  // nearly full, space comes and goes (the store trims its journal), and the player should see
  // one warning, not a flicker of them.
  static constexpr float kCalmAfter = 5;

  // The label on the main screen, hidden while saving works.
  platform::Text* warning_text = nullptr;

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void DescribeFields(platform::SceneFields& f) override;

  // Whether any save is waiting for the disk.
  bool Failing() const;

 private:
  void Show(bool failing, float dt);
  float since_retry_ = 0;
  float working_for_ = 0;
  KitchenState& state_;
};

}  // namespace game
