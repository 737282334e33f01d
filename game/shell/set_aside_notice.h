// SetAsideNotice: when a file of the save was set aside as damaged (the game may then have started
// over on a new save), the player hears it once, in a dialog: what was set aside, and the newest
// backup taken before it, which the rotation keeps until a backup is restored. The player restores
// it (the earlier save comes back between two scenes, as an import does) or keeps playing; either
// answer is remembered, so the dialog does not come back for the same files. It looks at the
// first frame (the files the start read, the store and what the page handed over) and again
// whenever a file read later is set aside, then naming every set-aside not yet answered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace game {

class SetAsideNotice final : public platform::Component {
  TK_COMPONENT(SetAsideNotice)
 public:
  explicit SetAsideNotice(KitchenState& state) : state_(state) {}

  // At most this many file names are shown; the rest are counted.
  static constexpr std::size_t kNamesShown = 3;

  platform::GameObject* panel = nullptr;
  platform::Text* heading_text = nullptr;
  platform::Text* body_text = nullptr;
  platform::GameObject* restore_button = nullptr;

  void Start() override;
  void Update() override;
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  // The dialog's answers.
  void Restore();
  void KeepPlaying();

  // The dialog's text for these set-asides (names as set aside) and backup (0: none), in
  // English or Russian.
  static std::string Body(const std::vector<std::string>& set_asides, int64_t backup, bool english);

 private:
  bool looked_ = false;
  uint64_t set_asides_seen_ = 0;  // the data directory's count at the last look
  std::vector<std::string> set_asides_;
  int64_t backup_ = 0;
  KitchenState& state_;
};

}  // namespace game
