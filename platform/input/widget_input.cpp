/*
 * Routes wheel and keyboard input by searching the scene. The scroll search walks the tree from
 * the root and lets each later match overwrite a shared result. Focus is held in the fields' own
 * flags, which DropFocusExcept clears and FocusedField looks up. Both editing functions change a
 * copy of the text and store it with one SetText.
 */
#include "platform/input/widget_input.h"

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"

namespace platform {

namespace {

void FindScroll(GameObject& o, float x, float y, ScrollView*& best) {
  if (!o.activeSelf()) return;
  Rect r = o.WorldRect();
  bool inside = r.Contains(x, y);
  if (inside)
    if (auto* view = o.GetComponent<ScrollView>()) best = view;
  // Children may reach beyond a parent that does not clip, so only a clipping parent ends the
  // search here.
  if (o.clips_children && !inside) return;
  for (const auto& child : o.children()) FindScroll(*child, x, y, best);
}

}  // namespace

ScrollView* ScrollViewAt(Scene& scene, float x, float y) {
  ScrollView* best = nullptr;
  FindScroll(scene.root(), x, y, best);
  return best;
}

InputField* FocusedField(Scene& scene) {
  for (Component* c : scene.ComponentsInOrder())
    if (auto* f = dynamic_cast<InputField*>(c); f && f->focused && f->gameObject().activeInHierarchy())
      return f;
  return nullptr;
}

void DropFocusExcept(Scene& scene, const GameObject* hit) {
  const GameObject* pressed_field = nullptr;
  // Walks up from the hit object, so a press on a field's child counts as a press on the field.
  for (const GameObject* o = hit; o; o = o->parent())
    if (o->GetComponent<InputField>()) { pressed_field = o; break; }
  for (Component* c : scene.ComponentsInOrder()) {
    auto* f = dynamic_cast<InputField*>(c);
    if (!f || !f->focused || &f->gameObject() == pressed_field) continue;
    f->focused = false;
    f->gameObject().MarkDirty();
  }
}

void TypeInto(InputField& field, std::string_view text) {
  std::string t = field.text();
  for (char ch : text) {
    if (static_cast<unsigned char>(ch) < 0x20) continue;  // no control characters in a field
    t += ch;
  }
  // With 63 ASCII bytes and a two-byte character, t[64] is a continuation byte, so the cut moves
  // back to 63 and the character goes whole.
  if (t.size() > kMaxFieldLength) {
    // Cut at a character boundary.
    std::size_t cut = kMaxFieldLength;
    while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
    t.resize(cut);
  }
  field.SetText(t);
}

void BackspaceIn(InputField& field) {
  std::string t = field.text();
  if (t.empty()) return;
  std::size_t at = t.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(t[at]) & 0xC0) == 0x80) --at;
  t.resize(at);
  field.SetText(t);
}

}  // namespace platform
