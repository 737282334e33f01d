// The script commands that act: time, input, the process and the saved state. Each runs on the
// session once the runner has checked what its row needs (a scene, its target found).
#include "app/game_session.h"
#include "app/script_runner.h"
#include "app/script_words.h"
#include "platform/ads/ad_card.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"

namespace app {

// ---- time ----

bool RunFrames(ScriptContext& x, const ScriptCommand& c, std::string*) {
  const auto& a = c.as<FramesArgs>();
  for (int64_t i = 0; i < a.count && x.session.running(); ++i) x.session.RunFrame(a.dt);
  return true;
}

bool RunWait(ScriptContext& x, const ScriptCommand& c, std::string*) {
  x.session.RunFor(c.as<SecondsArgs>().seconds);
  return true;
}

bool RunClock(ScriptContext& x, const ScriptCommand& c, std::string* error) {
  if (!x.session.fake_clock()) {
    *error = "clock: this session runs on the machine's clock";
    return false;
  }
  x.session.fake_clock()->Advance(c.as<SecondsArgs>().seconds);
  return true;
}

// ---- input ----

bool RunTap(ScriptContext& x, const ScriptCommand&, std::string*) {
  // Through hit testing: an ad card on the top layer takes the finger.
  x.session.engine().Tap(*x.object);
  return true;
}

bool RunClick(ScriptContext& x, const ScriptCommand& c, std::string* error) {
  auto* button = x.object->GetComponent<platform::Button>();
  if (!button) {
    *error = "click: " + c.target.text + " is not a button";
    return false;
  }
  if (x.session.ads().showing()) return true;  // covered by an ad card: out of reach
  button->Click();
  return true;
}

bool RunDrag(ScriptContext& x, const ScriptCommand& c, std::string*) {
  x.session.engine().Drag(*x.object, c.as<DragArgs>().steps);
  return true;
}

bool RunType(ScriptContext& x, const ScriptCommand& c, std::string* error) {
  auto* field = x.object->GetComponent<platform::InputField>();
  if (!field) {
    *error = "type: " + c.target.text + " is not an input field";
    return false;
  }
  if (!x.object->activeInHierarchy()) return true;  // a hidden field takes no typing
  field->SetText(c.as<TextArgs>().text);
  return true;
}

bool RunScroll(ScriptContext& x, const ScriptCommand& c, std::string* error) {
  auto* view = x.object->GetComponent<platform::ScrollView>();
  if (!view) {
    *error = "scroll: " + c.target.text + " is not a scroll view";
    return false;
  }
  view->ScrollBy(c.as<ScrollArgs>().dy);
  return true;
}

bool RunKey(ScriptContext& x, const ScriptCommand& c, std::string*) {
  x.session.engine().KeyDown(c.as<NameArgs>().name);
  return true;
}

bool RunCall(ScriptContext& x, const ScriptCommand& c, std::string* error) {
  const auto& a = c.as<CallArgs>();
  auto result = x.session.engine().scene()->Call(a.name, a.arg);
  if (!result.ok) {
    *error = "call: " + result.error;
    return false;
  }
  return true;
}

bool RunRepeat(ScriptContext& x, const ScriptCommand& c, std::string* error) {
  const auto& a = c.as<RepeatArgs>();
  for (int64_t i = 0; i < a.count; ++i)
    if (!x.runner.Execute(a.body.front(), error)) return false;
  return true;
}

// ---- the process ----

bool RunPause(ScriptContext& x, const ScriptCommand&, std::string*) {
  x.session.engine().Pause(true);
  return true;
}

bool RunResume(ScriptContext& x, const ScriptCommand&, std::string*) {
  x.session.engine().Pause(false);
  return true;
}

bool RunQuit(ScriptContext& x, const ScriptCommand&, std::string* error) {
  if (!x.session.running()) {
    *error = "quit: the game has already quit";
    return false;
  }
  x.session.Quit();
  return true;
}

bool RunRelaunch(ScriptContext& x, const ScriptCommand& c, std::string* error) {
  return x.session.Relaunch(c.as<SecondsArgs>().seconds, error);
}

bool RunSeed(ScriptContext& x, const ScriptCommand& c, std::string*) {
  x.session.random().Seed(c.as<SeedArgs>().seed);
  return true;
}

bool RunAds(ScriptContext& x, const ScriptCommand& c, std::string*) {
  const auto mode = c.as<AdsArgs>().mode;
  x.session.SetAdMode(mode == AdsArgs::Off      ? AdMode::Disabled
                      : mode == AdsArgs::Answer ? AdMode::Fake
                                                : AdMode::Local);
  return true;
}

bool RunAdSkip(ScriptContext& x, const ScriptCommand&, std::string* error) {
  platform::Scene* scene = x.session.engine().scene();
  platform::AdCard* shown = scene ? platform::AdCard::Shown(*scene) : nullptr;
  if (!shown) {
    *error = "ad skip: no ad card is shown";
    return false;
  }
  shown->Skip();
  return true;
}

// ---- saved state ----

bool RunSetPref(ScriptContext& x, const ScriptCommand& c, std::string*) {
  const auto& a = c.as<SetPrefArgs>();
  switch (a.type) {
    case platform::PrefType::Int: x.session.prefs().SetInt(a.name, a.int_value); break;
    case platform::PrefType::Float: x.session.prefs().SetFloat(a.name, a.float_value); break;
    case platform::PrefType::Text: x.session.prefs().SetString(a.name, a.text); break;
  }
  x.session.state().Changed();  // what the guidance shows may hang on the key
  // On disk before the next command (and before its answer), as a written file is.
  x.session.SaveNow();
  return true;
}

bool RunDeletePref(ScriptContext& x, const ScriptCommand& c, std::string*) {
  x.session.prefs().DeleteKey(c.as<NameArgs>().name);
  x.session.state().Changed();
  x.session.SaveNow();
  return true;
}

bool RunWriteFile(ScriptContext& x, const ScriptCommand& c, std::string* error) {
  const auto& a = c.as<WriteFileArgs>();
  // On disk before the next command, so a script can hand the file to something else.
  if (!x.session.files().ReplaceAtomically(a.name, a.text) || !x.session.files().Flush()) {
    *error = "write file: cannot write '" + a.name + "' in " + x.session.data_dir().string();
    return false;
  }
  return true;
}

}  // namespace app
