// The script's queries: each prints its answer, one line (file, tree and log several), in the
// formats docs/automation.md gives. A query of the wrong kind of object is an error.
#include <ostream>

#include "app/game_session.h"
#include "app/script_words.h"
#include "platform/ads/ad_card.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/media/animation.h"
#include "platform/media/audio_source.h"
#include "platform/storage/data_directory.h"
#include "platform/text/number_format.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace app {

namespace {

// Depth first, a parent's line before those of its children: path, a tab, then the class names
// with single spaces between them. The object passed in gets no line of its own, and an object
// without components still gets its path and tab.
void TreeLines(const platform::GameObject& obj, std::ostream& out) {
  for (const auto& child : obj.children()) {
    out << child->Path() << '\t';
    bool first = true;
    for (const auto& c : child->components()) {
      if (!first) out << ' ';
      out << c->ClassName();
      first = false;
    }
    out << '\n';
    TreeLines(*child, out);
  }
}

}  // namespace

// Uses x.object unchecked, so the command's row has to ask for ScriptNeeds::Object; Execute then
// resolves the target, or stops, before calling here. An object with both components answers with
// its Text.
bool RunText(ScriptContext& x, const ScriptCommand& c, std::string* error) {
  if (auto* t = x.object->GetComponent<platform::Text>()) {
    x.out << EscapeLine(t->text()) << '\n';
  } else if (auto* f = x.object->GetComponent<platform::InputField>()) {
    x.out << EscapeLine(f->text()) << '\n';
  } else {
    *error = "text: " + c.target.text + " has no Text or InputField";
    return false;
  }
  return true;
}

bool RunActive(ScriptContext& x, const ScriptCommand&, std::string*) {
  x.out << (x.object->activeInHierarchy() ? "true" : "false") << '\n';
  return true;
}

// A button that cannot be pressed is an answer, false, and the script goes on; only an object
// without a Button stops it.
bool RunEnabled(ScriptContext& x, const ScriptCommand& c, std::string* error) {
  auto* button = x.object->GetComponent<platform::Button>();
  if (!button) {
    *error = "enabled: " + c.target.text + " is not a button";
    return false;
  }
  x.out << (button->interactable() ? "true" : "false") << '\n';
  return true;
}

// Text is asked before Image, so an object with both gives its text's colour. The order is r, g,
// b, a.
bool RunColour(ScriptContext& x, const ScriptCommand& c, std::string* error) {
  platform::Colour col;
  if (auto* t = x.object->GetComponent<platform::Text>()) col = t->colour();
  else if (auto* i = x.object->GetComponent<platform::Image>()) col = i->colour();
  else {
    *error = "colour: " + c.target.text + " has no Text or Image";
    return false;
  }
  x.out << platform::FormatGeneral(col.r) << ' ' << platform::FormatGeneral(col.g) << ' '
        << platform::FormatGeneral(col.b) << ' ' << platform::FormatGeneral(col.a) << '\n';
  return true;
}

bool RunPicture(ScriptContext& x, const ScriptCommand& c, std::string* error) {
  auto* image = x.object->GetComponent<platform::Image>();
  if (!image) {
    *error = "picture: " + c.target.text + " has no Image";
    return false;
  }
  x.out << EscapeLine(image->picture()) << '\n';
  return true;
}

// Prints the value, a slash and the maximum without spaces; the slider's minimum is not part of
// the answer.
bool RunSlider(ScriptContext& x, const ScriptCommand& c, std::string* error) {
  auto* slider = x.object->GetComponent<platform::Slider>();
  if (!slider) {
    *error = "slider: " + c.target.text + " has no Slider";
    return false;
  }
  x.out << platform::FormatGeneral(slider->value()) << '/'
        << platform::FormatGeneral(slider->maxValue()) << '\n';
  return true;
}

// Prints x, y, width and height. It needs no component, so every object that resolves has an
// answer.
bool RunRect(ScriptContext& x, const ScriptCommand&, std::string*) {
  platform::Rect r = x.object->WorldRect();
  x.out << platform::FormatGeneral(r.x) << ' ' << platform::FormatGeneral(r.y) << ' '
        << platform::FormatGeneral(r.w) << ' ' << platform::FormatGeneral(r.h) << '\n';
  return true;
}

// The answer is a running count and not a yes or no: to learn whether a step played the sound, a
// script compares the answers from before and after it.
bool RunSound(ScriptContext& x, const ScriptCommand& c, std::string* error) {
  auto* sound = x.object->GetComponent<platform::AudioSource>();
  if (!sound) {
    *error = "sound: " + c.target.text + " has no AudioSource";
    return false;
  }
  x.out << sound->play_count() << '\n';
  return true;
}

bool RunAnimation(ScriptContext& x, const ScriptCommand& c, std::string* error) {
  auto* anim = x.object->GetComponent<platform::Animation>();
  if (!anim) {
    *error = "animation: " + c.target.text + " has no Animation";
    return false;
  }
  x.out << anim->play_count() << '\n';
  return true;
}

// Having no scene and having no card shown both answer "none", so this query checks the scene
// itself and has no failing case. Otherwise the line is the kind, the unit and the seconds left.
bool RunAd(ScriptContext& x, const ScriptCommand&, std::string*) {
  platform::Scene* scene = x.session.engine().scene();
  const platform::AdCard* shown = scene ? platform::AdCard::Shown(*scene) : nullptr;
  if (!shown) x.out << "none\n";
  else
    x.out << (shown->card().rewarded ? "rewarded " : "interstitial ") << shown->card().unit
          << ' ' << platform::FormatGeneral(shown->card().seconds_left) << '\n';
  return true;
}

// Asks the engine what lies at the centre of the target's rectangle and prints that object's path.
// It may differ from the target, for instance when something covers it, so the script compares the
// two; "nothing" is an answer too, not an error.
bool RunHit(ScriptContext& x, const ScriptCommand&, std::string*) {
  platform::Rect r = x.object->WorldRect();
  platform::GameObject* hit = x.session.engine().HitTest(r.cx(), r.cy());
  x.out << (hit ? hit->Path() : std::string("nothing")) << '\n';
  return true;
}

// The stored type is looked up first so that the getter matching it is called. The type word in
// front lets a script tell an int 1 from a text 1. A missing key is an answer, not an error.
bool RunPref(ScriptContext& x, const ScriptCommand& c, std::string*) {
  const std::string& key = c.as<NameArgs>().name;
  auto& prefs = x.session.prefs();
  auto type = prefs.TypeOf(key);
  if (!type) x.out << "missing\n";
  else if (*type == platform::PrefType::Int) x.out << "int " << prefs.GetInt(key) << '\n';
  else if (*type == platform::PrefType::Float)
    x.out << "float " << platform::FormatGeneral(prefs.GetFloat(key)) << '\n';
  else x.out << "text " << EscapeLine(prefs.GetString(key)) << '\n';
  return true;
}

bool RunFile(ScriptContext& x, const ScriptCommand& c, std::string* error) {
  const std::string& name = c.as<NameArgs>().name;
  // The name is checked before Read, so a name that is not plain stops the script without a file
  // being touched. A plain name with no file behind it merely answers "missing".
  if (!platform::DataDirectory::IsPlainName(name)) {
    *error = "file: '" + name + "' is not a plain file name in the data directory";
    return false;
  }
  auto content = x.session.files().Read(name);
  if (!content) {
    x.out << "missing\n";
  } else {
    // The content goes out as it is, not through EscapeLine, so this answer can span several
    // lines.
    x.out << *content;
    // Makes the next answer start on its own line: "ab" gets a line break, "ab\n" is left alone,
    // and an empty file prints one blank line. empty() must be tested first, since back() on an
    // empty string is undefined.
    if (content->empty() || content->back() != '\n') x.out << '\n';
  }
  return true;
}

// The scene is used unchecked, so the command's row must not be marked ScriptNeeds::Save, the one
// kind for which Execute skips its scene check.
bool RunTree(ScriptContext& x, const ScriptCommand&, std::string*) {
  TreeLines(x.session.engine().scene()->root(), x.out);
  return true;
}

bool RunLog(ScriptContext& x, const ScriptCommand& c, std::string*) {
  // The lines are taken before the clear flag is looked at: with clear they are dropped unprinted,
  // otherwise each prints as one escaped line. With nothing captured there is no output at all.
  auto lines = x.session.log().TakeCaptured();
  if (!c.as<LogArgs>().clear)
    for (const auto& line : lines) x.out << EscapeLine(line) << '\n';
  return true;
}

}  // namespace app
