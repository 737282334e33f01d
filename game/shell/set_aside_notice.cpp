/*
 * Tells the player that damaged files were set aside and offers the backup taken before. Update
 * watches the files' count of set-asides and, when it moves, asks the shelf which ones the player
 * has not been told of and fills the panel. What it showed stays in set_asides_ and backup_ for
 * the two buttons: KeepPlaying marks those files as told, Restore brings the backup back at a
 * scene reload.
 */
#include "game/shell/set_aside_notice.h"

#include "game/data/keys.h"
#include "game/shell/backup_schedule.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"
#include "platform/save/save_keeper.h"
#include "platform/ui/text.h"

namespace game {

namespace {

// "product_3.json.corrupt.2" -> "product_3.json": the file the player knows.
std::string FileOf(const std::string& set_aside) {
  // The last ".corrupt" is the one cut at, with all that follows; a name without it is returned
  // whole.
  const std::size_t at = set_aside.rfind(".corrupt");
  return at == std::string::npos ? set_aside : set_aside.substr(0, at);
}

}  // namespace

void SetAsideNotice::DescribeFields(platform::SceneFields& f) {
  f.Ref("panel", panel);
  f.Ref("heading_text", heading_text);
  f.Ref("body_text", body_text);
  f.Ref("restore_button", restore_button);
}

void SetAsideNotice::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("Restore", [this] { Restore(); });
  ops.Add("KeepPlaying", [this] { KeepPlaying(); });
}

void SetAsideNotice::Start() {
  // Hidden until Update has something to tell.
  if (panel) panel->SetActive(false);
  if (heading_text)
    heading_text->SetText(prefs().GetString(kLang) == "en" ? "Part of the save was damaged"
                                                           : "Часть сохранения повреждена");
}

// Builds the message from a capped list of names: if kNamesShown were 3, five files would give
// three names and "and 2 more". The second sentence depends on whether there is a backup.
std::string SetAsideNotice::Body(const std::vector<std::string>& set_asides, int64_t backup,
                                 bool english) {
  std::string names;
  for (std::size_t i = 0; i < set_asides.size() && i < kNamesShown; ++i)
    names += (i ? ", " : "") + FileOf(set_asides[i]);
  // This test also keeps the unsigned subtraction below from wrapping round.
  if (set_asides.size() > kNamesShown) {
    const std::string more = std::to_string(set_asides.size() - kNamesShown);
    names += english ? " and " + more + " more" : " и ещё " + more;
  }
  std::string text = english ? "Set aside as damaged: " + names + "."
                             : "Отложено как повреждённое: " + names + ".";
  if (backup > 0)
    text += english ? " Backup " + std::to_string(backup) +
                          ", taken before, holds the earlier save: restore it, or keep playing."
                    : " Резервная копия " + std::to_string(backup) +
                          ", сделанная раньше, хранит прежнее сохранение: вернуть её или играть дальше?";
  else
    text += english ? " There is no backup of the earlier save." : " Резервной копии прежнего сохранения нет.";
  return text;
}

void SetAsideNotice::Update() {
  // The first frame, once every record the scene's start read was read (and set aside when
  // damaged); later, only when a file read since was set aside.
  const uint64_t made = files().set_asides_made();
  // looked_ lets the first frame through even if the count still equals its starting value; after
  // that an unchanged count costs one comparison a frame.
  if (looked_ && made == set_asides_seen_) return;
  looked_ = true;
  // Noted before the early returns, so a frame that finds no keeper or no panel does not look
  // again until the count moves.
  set_asides_seen_ = made;
  platform::SaveKeeper* keeper = BackupSchedule::Keeper(*this);
  if (!keeper || !panel) return;
  platform::BackupShelf::Untold untold = keeper->shelf().UntoldSetAsides();
  if (untold.set_asides.empty()) return;
  set_asides_ = std::move(untold.set_asides);
  backup_ = untold.backup;
  if (body_text) body_text->SetText(Body(set_asides_, backup_, prefs().GetString(kLang) == "en"));
  // The same test as in Body and Restore, so the button appears just when the text offers a
  // backup.
  if (restore_button) restore_button->SetActive(backup_ > 0);
  panel->SetActive(true);
}

void SetAsideNotice::KeepPlaying() {
  // Only this answer marks the files as told; showing the panel does not.
  if (platform::SaveKeeper* keeper = BackupSchedule::Keeper(*this))
    keeper->shelf().Told(set_asides_);
  if (panel) panel->SetActive(false);
}

void SetAsideNotice::Restore() {
  platform::SaveKeeper* keeper = BackupSchedule::Keeper(*this);
  // With nothing to restore, the button acts as KeepPlaying, so the panel still closes.
  if (!keeper || backup_ <= 0) return KeepPlaying();
  if (panel) panel->SetActive(false);
  // Between two scenes, as an import: the restore tells the shelf, which forgets the set-asides.
  platform::DebugLog& log = this->log();
  // Captures the state's address and a copy of the backup number, not `this`, because the
  // component goes away with its scene. The state is made new even when the restore fails, and
  // that failure is logged.
  engine().ReloadScene([keeper, &log, state = &state_, id = backup_] {
    std::string why;
    if (!keeper->Restore(id, &why)) log.Warn("SetAsideNotice: backup not restored: " + why);
    *state = KitchenState{};
  });
}

}  // namespace game
