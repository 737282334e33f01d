/*
 * Keeps the scene's tree: who owns whom, in what order siblings are drawn, and where each object
 * lies on the canvas. A parent owns its children; a child holds only a plain pointer back. Changes
 * to the tree or its components end in OnStructureChanged, changes to the active flag or a
 * rectangle in MarkDirty. World rectangles are not stored but worked out from the root down at
 * each call.
 */
#include "platform/engine/game_object.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/component.h"
#include "platform/engine/scene.h"

namespace platform {

GameObject::GameObject(Scene& scene, std::string name, GameObject* parent)
    : scene_(&scene), name_(std::move(name)), parent_(parent) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  scene_->MarkDirty();
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

// With four children and the layer last, this gives 3: a new child takes index 3 and the layer
// moves to 4.
std::size_t GameObject::EndOfChildren() const {
  const GameObject* top = scene_->top_layer_if_made();
  return top && top->parent_ == this ? children_.size() - 1 : children_.size();
}

GameObject& GameObject::AddChild(std::string name) {
  auto child = std::make_unique<GameObject>(*scene_, std::move(name), this);
  GameObject& added = *child;
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(EndOfChildren()),
                   std::move(child));
  scene_->OnStructureChanged();
  return added;
}

void GameObject::SetAsLastSibling() {
  if (!parent_ || this == scene_->top_layer_if_made()) return;
  auto& siblings = parent_->children_;
  auto end = siblings.begin() + static_cast<std::ptrdiff_t>(parent_->EndOfChildren());
  auto it = std::find_if(siblings.begin(), end,
                         [this](const std::unique_ptr<GameObject>& c) { return c.get() == this; });
  if (it == end || it + 1 == end) return;
  // With A moved, [A, B, C, layer] becomes [B, C, A, layer].
  std::rotate(it, it + 1, end);
  scene_->OnStructureChanged();
}

bool GameObject::SetParent(GameObject& new_parent) {
  if (!parent_) return false;
  // A move into its own subtree would make the object its own owner and cut it off from the root.
  for (const GameObject* o = &new_parent; o; o = o->parent_)
    if (o == this) return false;
  if (parent_ == &new_parent) return true;
  auto& siblings = parent_->children_;
  for (auto it = siblings.begin(); it != siblings.end(); ++it) {
    if (it->get() == this) {
      // Taken out of the slot first, as erasing a slot that still owns the object would destroy
      // it.
      std::unique_ptr<GameObject> self = std::move(*it);
      siblings.erase(it);
      parent_ = &new_parent;
      new_parent.children_.insert(
          new_parent.children_.begin() + static_cast<std::ptrdiff_t>(new_parent.EndOfChildren()),
          std::move(self));
      scene_->OnStructureChanged();
      return true;
    }
  }
  assert(false && "GameObject not found among its parent's children");
  return false;
}

// Empty steps are skipped, so "A//B" equals "A/B" and an empty path gives this object. Among
// children of the same name the first wins.
GameObject* GameObject::Find(std::string_view path) {
  GameObject* at = this;
  while (!path.empty() && at) {
    auto slash = path.find('/');
    std::string_view step = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (step.empty()) continue;
    GameObject* next = nullptr;
    for (const auto& child : at->children_)
      if (child->name_ == step) { next = child.get(); break; }
    at = next;
  }
  return at;
}

std::string GameObject::Path() const {
  if (!parent_) return {};
  std::string up = parent_->Path();
  return up.empty() ? name_ : up + "/" + name_;
}

void GameObject::SetRect(float x, float y, float w, float h) {
  rect_.x = x; rect_.y = y; rect_.w = w; rect_.h = h;
  scene_->MarkDirty();
}

// Extra height passes down level by level. With 140 extra in the parent, follow_top 0 and
// follow_bottom 1 make the child 140 taller, which it passes on; 1 and 1 shift its y by 140 at the
// same height.
Rect GameObject::WorldRect() const {
  if (!parent_) return {rect_.x, rect_.y, rect_.w, rect_.h + (scene_->canvas_height() - kCanvasHeight)};
  const Rect p = parent_->WorldRect();
  const float extra = p.h - parent_->rect_.h;  // what a tall screen adds to the parent
  if (extra == 0) return {p.x + rect_.x, p.y + rect_.y, rect_.w, rect_.h};
  return {p.x + rect_.x, p.y + rect_.y + rect_.follow_top * extra, rect_.w,
          rect_.h + (rect_.follow_bottom - rect_.follow_top) * extra};
}

void GameObject::SetWorldPosition(float x, float y) {
  Rect now = WorldRect();
  rect_.x += x - now.cx();
  rect_.y += y - now.cy();
  scene_->MarkDirty();
}

void GameObject::MarkDirty() const { scene_->MarkDirty(); }

void GameObject::Attach(std::unique_ptr<Component> component) {
  // Must be set before the component is handed on, as gameObject() dereferences it.
  component->owner_ = this;
  Component& ref = *component;
  components_.push_back(std::move(component));
  scene_->RegisterOperations(ref);
  scene_->OnStructureChanged();
}

}  // namespace platform
