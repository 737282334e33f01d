/*
 * Checks every frame whether the preferences, the data files or the backup shelf fail to write,
 * and shows or hides the warning to match. Update retries the data files, then Show moves the
 * run's save_warned flag, which the label follows. As the flag lives in the kitchen state and not
 * in the component, it can outlast a scene.
 */
#include "game/shell/save_warning.h"

#include "game/data/keys.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_fields.h"
#include "platform/save/save_keeper.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"
#include "platform/storage/data_directory.h"
#include "platform/ui/text.h"

namespace game {

void SaveWarning::Start() {
  if (warning_text)
    warning_text->SetText(prefs().GetString(kLang) == "en" ? kTextEn : kTextRu);
  // Zero time passes, so a warning carried over from before is shown at once and gets no credit
  // towards going away.
  Show(Failing(), 0);
}

bool SaveWarning::Failing() const {
  const platform::SaveKeeper* keeper = engine().services().saves;
  return prefs().write_failing() || files().write_failing() ||
         (keeper && keeper->shelf().write_failing());
}

void SaveWarning::Update() {
  // Only the data files are flushed here; the other two count for the warning alone.
  if (files().write_failing()) {
    since_retry_ += frame_time();
    if (since_retry_ >= kRetryInterval) {
      since_retry_ = 0;
      files().Flush();
    }
  } else {
    // A later failure then waits a full interval before its first retry.
    since_retry_ = 0;
  }
  Show(Failing(), frame_time());
}

void SaveWarning::OnApplicationPause(bool paused) {
  if (paused) files().Flush();
}

void SaveWarning::OnApplicationQuit() { files().Flush(); }

void SaveWarning::DescribeFields(platform::SceneFields& f) { f.Ref("warning_text", warning_text); }

void SaveWarning::Show(bool failing, float dt) {
  if (failing) {
    // Any failing frame restarts the count: a failure after 4 good seconds means 5 more are
    // needed.
    working_for_ = 0;
    if (!state_.run.save_warned) {
      state_.run.save_warned = true;
      log().Warn("SaveWarning: the game cannot be saved; playing on from memory");
    }
  } else if (state_.run.save_warned) {
    working_for_ += dt;
    if (working_for_ >= kCalmAfter) {
      state_.run.save_warned = false;
      log().Warn("SaveWarning: saving works again");
    }
  }
  if (warning_text && warning_text->gameObject().activeSelf() != state_.run.save_warned)
    warning_text->gameObject().SetActive(state_.run.save_warned);
}

}  // namespace game
