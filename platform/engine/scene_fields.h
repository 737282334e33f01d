// Scene fields by name: each component names the scene references it holds (labels, images,
// buttons, panels and lists of them) under the names the rules give them, e.g. "money_text",
// "w_prices_text" (a list). The scene builder wires them through this table, and scripts and
// tests read a widget through it, as an inspector shows a component's fields.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class GameObject;

class SceneFields {
 public:
  // Declared by the component in DescribeFields(). T is GameObject or a component type; a
  // component field is wired from an object that carries that component.
  template <class T>
  void Ref(std::string name, T*& slot);
  template <class T>
  void List(std::string name, std::vector<T*>& slot);

  // Wiring. False (and nothing changes) when the name is unknown, the kind (single or list)
  // does not match, or the object lacks the component.
  bool Set(std::string_view name, GameObject& obj);
  bool Append(std::string_view name, GameObject& obj);

  // Reading: the object behind a single field (no index) or a list entry; nullptr when the field,
  // the index or the reference is missing.
  GameObject* Get(std::string_view name, std::optional<std::size_t> index = std::nullopt) const;
  bool IsList(std::string_view name) const;
  bool Has(std::string_view name) const;
  std::size_t Size(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  struct Entry {
    std::string name;
    bool list = false;
    std::function<bool(GameObject&)> set;     // single: assign; list: append
    std::function<GameObject*(std::size_t)> get;
    std::function<std::size_t()> size;
  };
  const Entry* Find(std::string_view name) const;
  std::vector<Entry> entries_;
};

}  // namespace platform

#include "platform/engine/game_object.h"

namespace platform {

namespace fields_detail {
template <class T>
T* Resolve(GameObject& obj) {
  if constexpr (std::is_same_v<T, GameObject>) return &obj;
  else return obj.GetComponent<T>();
}
template <class T>
GameObject* ObjectOf(T* p) {
  if (!p) return nullptr;
  if constexpr (std::is_same_v<T, GameObject>) return p;
  else return &p->gameObject();
}
}  // namespace fields_detail

template <class T>
void SceneFields::Ref(std::string name, T*& slot) {
  T** s = &slot;
  entries_.push_back(Entry{
      std::move(name), false,
      [s](GameObject& o) { T* p = fields_detail::Resolve<T>(o); if (!p) return false; *s = p; return true; },
      [s](std::size_t) { return fields_detail::ObjectOf<T>(*s); },
      [s]() -> std::size_t { return *s ? 1 : 0; }});
}

template <class T>
void SceneFields::List(std::string name, std::vector<T*>& slot) {
  std::vector<T*>* s = &slot;
  entries_.push_back(Entry{
      std::move(name), true,
      [s](GameObject& o) { T* p = fields_detail::Resolve<T>(o); if (!p) return false; s->push_back(p); return true; },
      [s](std::size_t i) { return i < s->size() ? fields_detail::ObjectOf<T>((*s)[i]) : nullptr; },
      [s]() { return s->size(); }});
}

}  // namespace platform
