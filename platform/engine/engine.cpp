/*
 * Runs one scene at a time: builds it, updates its components frame by frame, turns pointer
 * positions into clicks and drags, and tears it down. Key presses and LoadScene calls are only
 * noted; RunFrame takes up the keys at its start and the load after the Updates. Boot and RunFrame
 * both load through CarryOutLoad, which needs the name registered beforehand. The pointer methods
 * share press_, whose target points into the tree and so must not outlive the scene.
 */
#include "platform/engine/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "platform/ads/ad_service.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"

namespace platform {

Engine::Engine(Services services) : services_(services) {
  assert(services_.prefs && services_.files && services_.clock && services_.random &&
         services_.log && services_.ads && "Engine needs every service: fill platform::Services");
}

Engine::~Engine() { DestroyScene(); }

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
  builders_[std::move(name)] = std::move(builder);
}

bool Engine::Boot(std::string_view name, BootUnit unit) {
  if (builders_.find(name) == builders_.end()) return false;
  CarryOutLoad(std::string(name));
  if (unit == BootUnit::Now) services_.prefs->CommitChanges();
  return true;
}

// One slot holds the queued load, so the last call before it is carried out wins. Clearing
// pending_between_ keeps a step queued with an earlier load from running with this one.
void Engine::LoadScene(std::string_view name) {
  pending_load_ = std::string(name);
  pending_between_ = nullptr;
}

void Engine::LoadScene(std::string_view name, std::function<void()> between) {
  pending_load_ = std::string(name);
  pending_between_ = std::move(between);
}

void Engine::ReloadScene() { ReloadScene(nullptr); }

void Engine::ReloadScene(std::function<void()> between) {
  if (!scene_) {
    services_.log->Error("Engine: no scene to reload");
    return;
  }
  LoadScene(scene_->name(), std::move(between));
}

// press_ goes first, as its target belongs to the tree. Callbacks are forgotten in a second pass,
// after every OnDestroy, and the tree is freed last, so an OnDestroy can still reach the other
// components.
void Engine::DestroyScene() {
  if (!scene_) return;
  press_.reset();
  services_.ads->AttachScene(nullptr);
  in_lifecycle_ = true;
  std::vector<Component*> order = scene_->ComponentsInOrder();
  for (Component* c : order) c->OnDestroy();
  for (Component* c : order) services_.ads->ForgetObject(c);
  in_lifecycle_ = false;
  scene_.reset();
}

// An unknown name returns before anything is destroyed, so the old scene stays and `between` does
// not run. `name` must not refer to the old scene's own string, which DestroyScene frees.
void Engine::CarryOutLoad(const std::string& name, const std::function<void()>& between) {
  auto it = builders_.find(name);
  if (it == builders_.end()) {
    services_.log->Error("Engine: no scene named " + name);
    return;
  }
  DestroyScene();
  if (between) between();
  scene_ = std::make_unique<Scene>(*this, name);
  it->second(*scene_);
  in_lifecycle_ = true;
  // Snapshot: Awake or Start may re-parent objects; each component still runs exactly once.
  std::vector<Component*> order = scene_->ComponentsInOrder();
  for (Component* c : order) c->Awake();
  for (Component* c : order) c->Start();
  in_lifecycle_ = false;
  // An ad of the service's own (one up across a reload too) goes on the new scene's top layer.
  services_.ads->AttachScene(scene_.get());
}

void Engine::RunFrame(float dt) {
  // A NaN let through here would stay in time_ for good, and a negative step would turn it back.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  frame_time_ = dt;
  time_ += dt;
  ++frame_count_;
  keys_down_.swap(keys_queued_);
  keys_queued_.clear();
  if (scene_) {
    // A copy, as an Update may change the tree; only the components that update (a few dozen
    // of the scene's widgets and logic), so the frame does not walk every widget. The copy
    // reuses the last frame's storage (taken while in use, should a frame run inside one).
    std::vector<Component*> order = std::move(frame_order_);
    const std::vector<Component*>& updaters = scene_->UpdatersInOrder();
    order.assign(updaters.begin(), updaters.end());
    // The active flag is read just before each call, so an object switched off by an earlier
    // Update is skipped in this same frame.
    for (Component* c : order)
      if (c->gameObject().activeInHierarchy()) c->Update();
    order.clear();
    frame_order_ = std::move(order);
  }
  // Runs before the queued load is looked at, so a scene load asked for by an ad callback is still
  // carried out in this frame.
  services_.ads->DispatchPending(dt);
  keys_down_.clear();
  if (pending_load_) {
    // The slots are emptied before the load runs, so a LoadScene from an Awake or Start is kept
    // for the next frame.
    std::string name = std::move(*pending_load_);
    pending_load_.reset();
    std::function<void()> between = std::move(pending_between_);
    pending_between_ = nullptr;
    CarryOutLoad(name, between);
  }
  // Everything the frame changed (keys and files) reaches the disk as one unit.
  services_.prefs->CommitChanges();
}

// ---- pointer ----

namespace {

bool HandlesClick(const GameObject& o) {
  for (const auto& c : o.components())
    if (c->HandlesClick()) return true;
  return false;
}

bool HandlesDrag(const GameObject& o) {
  for (const auto& c : o.components())
    if (c->HandlesDrag()) return true;
  return false;
}

// Visits objects in draw order and overwrites `best`, so the last one drawn wins. A clipping
// object cuts off its subtree outside its rectangle; without clipping the walk goes on, as a child
// may lie outside its parent.
void HitWalk(GameObject& o, float x, float y, GameObject*& best) {
  if (!o.activeSelf()) return;
  Rect r = o.WorldRect();
  if (o.raycast_target && r.Contains(x, y)) best = &o;
  if (o.clips_children && !r.Contains(x, y)) return;
  for (const auto& child : o.children()) HitWalk(*child, x, y, best);
}

GameObject* ClickHandlerFor(GameObject* o) {
  for (; o; o = o->parent())
    if (HandlesClick(*o)) return o;
  return nullptr;
}

bool IsSelfOrDescendant(const GameObject* o, const GameObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

}  // namespace

GameObject* Engine::HitTest(float x, float y) {
  if (!scene_) return nullptr;
  GameObject* best = nullptr;
  HitWalk(scene_->root(), x, y, best);
  return best;
}

GameObject* Engine::DragHandlerFor(GameObject* o) {
  for (; o; o = o->parent())
    if (HandlesDrag(*o)) return o;
  return nullptr;
}

void Engine::Click(GameObject& obj) {
  if (!obj.activeInHierarchy()) return;
  // The click may have reloaded nothing yet (loads are queued), so the object is still alive.
  std::vector<Component*> handlers;
  for (const auto& c : obj.components())
    if (c->HandlesClick()) handlers.push_back(c.get());
  for (Component* c : handlers) c->OnPointerClick();
}

void Engine::PointerDown(float x, float y) {
  press_ = Press{x, y, x, y, HitTest(x, y), false};
}

void Engine::PointerMove(float x, float y) {
  if (!press_) return;
  PointerEvent ev{x, y, x - press_->last_x, y - press_->last_y};
  if (!press_->dragging) {
    // last_x and last_y stay at the press until the drag begins. Press at (100, 100), move to
    // (103, 104): distance 5, still a click. Then (106, 108): distance 10, and the drag begins
    // with the whole delta (6, 8).
    if (std::hypot(x - press_->x, y - press_->y) <= kDragThreshold) return;
    GameObject* handler = DragHandlerFor(press_->target);
    // Set even when no handler is found: the release then ends a drag and does not become a click.
    press_->dragging = true;
    press_->target = handler;
    if (handler)
      for (const auto& c : handler->components())
        if (c->HandlesDrag()) c->OnBeginDrag(ev);
  }
  press_->last_x = x;
  press_->last_y = y;
  if (press_->target)
    for (const auto& c : press_->target->components())
      if (c->HandlesDrag()) c->OnDrag(ev);
}

void Engine::PointerUp(float x, float y) {
  if (!press_) return;
  Press press = *press_;
  press_.reset();
  if (press.dragging) {
    PointerEvent ev{x, y, x - press.last_x, y - press.last_y};
    if (press.target)
      for (const auto& c : press.target->components())
        if (c->HandlesDrag()) c->OnEndDrag(ev);
    return;
  }
  // The release need only land in the handler's subtree, so pressing a button's label and letting
  // go on its icon still clicks.
  GameObject* handler = ClickHandlerFor(press.target);
  GameObject* now = HitTest(x, y);
  click_x_ = x;
  click_y_ = y;
  if (handler && IsSelfOrDescendant(now, handler)) Click(*handler);
}

void Engine::set_canvas_height(float h) {
  h = std::clamp(std::isfinite(h) ? h : kCanvasHeight, kCanvasHeight, kTallestCanvasHeight);
  if (h == canvas_height_) return;
  canvas_height_ = h;
  if (scene_) scene_->MarkDirty();
}

void Engine::Announce(std::string text) {
  if (news_.size() == kKeptNews) news_.erase(news_.begin());
  news_.push_back(std::move(text));
}

std::vector<std::string> Engine::TakeNews() { return std::exchange(news_, {}); }

void Engine::PointerCancel() {
  if (!press_) return;
  Press press = *press_;
  press_.reset();
  if (!press.dragging || !press.target) return;
  PointerEvent ev{press.last_x, press.last_y, 0, 0};
  for (const auto& c : press.target->components())
    if (c->HandlesDrag()) c->OnEndDrag(ev);
}

void Engine::PressAndRelease(float x, float y, GameObject* hit) {
  // PointerDown and PointerUp at one point; nothing runs between them (the press calls no
  // component), so both would find `hit` again: a tap walks the tree once, not three times.
  press_.reset();
  GameObject* handler = ClickHandlerFor(hit);
  click_x_ = x;
  click_y_ = y;
  if (handler && IsSelfOrDescendant(hit, handler)) Click(*handler);
}

bool Engine::TapAt(float x, float y) {
  GameObject* hit = HitTest(x, y);
  GameObject* target = ClickHandlerFor(hit);
  PressAndRelease(x, y, hit);
  return target != nullptr;
}

bool Engine::Tap(GameObject& obj) {
  Rect r = obj.WorldRect();
  GameObject* hit = HitTest(r.cx(), r.cy());
  // Either the hit lies in `obj`, or `obj` lies in the object that takes the click: a label that
  // is no raycast target still counts when its button is hit. Decided before the click, which may
  // change the tree.
  bool reaches = IsSelfOrDescendant(hit, &obj) || IsSelfOrDescendant(&obj, ClickHandlerFor(hit));
  PressAndRelease(r.cx(), r.cy(), hit);
  return reaches && hit != nullptr;
}

void Engine::Drag(GameObject& obj, const std::vector<float>& dx_steps) {
  GameObject* handler = DragHandlerFor(&obj);
  if (!handler || dx_steps.empty()) return;
  // Handlers are collected anew for each event and the position is read again, as a handler may
  // move `obj`. Steps {10, -4} give begin 10, drag 10, drag -4, end -4.
  auto send = [&](auto member, float dx) {
    PointerEvent ev{obj.WorldX(), obj.WorldY(), dx, 0};
    std::vector<Component*> targets;
    for (const auto& c : handler->components())
      if (c->HandlesDrag()) targets.push_back(c.get());
    for (Component* c : targets) (c->*member)(ev);
  };
  send(&Component::OnBeginDrag, dx_steps.front());
  for (float dx : dx_steps) send(&Component::OnDrag, dx);
  send(&Component::OnEndDrag, dx_steps.back());
}

// ---- keys, pause, quit ----

void Engine::KeyDown(std::string_view key) { keys_queued_.emplace(key); }

bool Engine::KeyDownThisFrame(std::string_view key) const {
  return keys_down_.find(key) != keys_down_.end();
}

void Engine::Pause(bool paused) {
  paused_ = paused;
  if (scene_) {
    std::vector<Component*> order = scene_->ComponentsInOrder();
    for (Component* c : order) c->OnApplicationPause(paused);
  }
  // Comes after the components, so that what they save in OnApplicationPause is in place first.
  if (paused) services_.prefs->Checkpoint();
}

void Engine::Quit() {
  if (quit_) return;
  Pause(true);
  if (scene_) {
    std::vector<Component*> order = scene_->ComponentsInOrder();
    for (Component* c : order) c->OnApplicationQuit();
  }
  DestroyScene();
  // A second checkpoint, for what OnApplicationQuit and OnDestroy saved after the one in Pause.
  services_.prefs->Checkpoint();
  quit_ = true;
}

}  // namespace platform
