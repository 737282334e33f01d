/*
 * Looks up a field entry by name, checks that it is of the right kind, and leaves the access to
 * the entry's closures, which point straight at the component's own members.
 */
#include "platform/engine/scene_fields.h"

namespace platform {

const SceneFields::Entry* SceneFields::Find(std::string_view name) const {
  // A linear search in declaration order: the first of two equal names wins.
  for (const auto& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

bool SceneFields::Set(std::string_view name, GameObject& obj) {
  const Entry* e = Find(name);
  // The closure itself returns false, leaving the field as it was, when the object lacks the
  // component.
  return e && !e->list && e->set(obj);
}

bool SceneFields::Append(std::string_view name, GameObject& obj) {
  const Entry* e = Find(name);
  return e && e->list && e->set(obj);
}

GameObject* SceneFields::Get(std::string_view name, std::optional<std::size_t> index) const {
  const Entry* e = Find(name);
  if (!e) return nullptr;
  // A list needs an index and a single field must have none.
  if (e->list != index.has_value()) return nullptr;
  return e->get(index.value_or(0));
}

bool SceneFields::IsList(std::string_view name) const {
  const Entry* e = Find(name);
  return e && e->list;
}

bool SceneFields::Has(std::string_view name) const { return Find(name) != nullptr; }

std::size_t SceneFields::Size(std::string_view name) const {
  const Entry* e = Find(name);
  return e ? e->size() : 0;
}

std::vector<std::string> SceneFields::Names() const {
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e.name);
  return out;
}

}  // namespace platform
