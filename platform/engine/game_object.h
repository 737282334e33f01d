// GameObject: a named node of the scene tree with an active flag, a RectTransform and the
// components it owns. Children are drawn after (above) their parent and after earlier siblings.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/rect_transform.h"

namespace platform {

class Component;
class Scene;

class GameObject {
 public:
  GameObject(Scene& scene, std::string name, GameObject* parent);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  Scene& scene() const { return *scene_; }

  void SetActive(bool active);
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;

  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  GameObject& AddChild(std::string name);
  // Moves this object under `new_parent` (at the end of its children), keeping its local
  // placement. Refused (false) for the root, for a move under itself or its own descendant.
  bool SetParent(GameObject& new_parent);
  // Moves this object to the end of its parent's children: drawn over its siblings.
  void SetAsLastSibling();

  // Resolves "A/B/C" below this object; nullptr when a step is missing.
  GameObject* Find(std::string_view path);
  // Path from the scene root ("CoockingPanel/CoockingMenu/MenuDish1"); empty for the root.
  std::string Path() const;

  RectTransform& rect() { return rect_; }
  const RectTransform& rect() const { return rect_; }
  void SetRect(float x, float y, float w, float h);
  Rect WorldRect() const;
  // Moves the object so that its centre is at (x, y) on the canvas.
  void SetWorldPosition(float x, float y);
  float WorldX() const { return WorldRect().cx(); }
  float WorldY() const { return WorldRect().cy(); }

  // Whether the pointer hits this object (an Image, Button or panel); set by widgets, or by hand.
  bool raycast_target = false;
  // Descendants are drawn and hit only inside this object's rectangle (scroll views).
  bool clips_children = false;

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* p = dynamic_cast<T*>(c.get())) return p;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Any visible change of this object or its widgets: asks the backend to redraw.
  void MarkDirty() const;

 private:
  void Attach(std::unique_ptr<Component> component);
  // Where a new last child goes among children_: before the scene's top layer when this object
  // holds it, so the layer stays over everything.
  std::size_t EndOfChildren() const;

  Scene* scene_;
  std::string name_;
  GameObject* parent_;
  bool active_ = true;
  RectTransform rect_;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace platform
