/*
 * Builds one scene around an owned root object and answers lookups on it. Components publish their
 * operations into a single name-ordered map, which Call checks for existence and argument before
 * running anything. Structure changes only set a flag; the next ordered query walks the tree again
 * and refills the full list and the updater list together, so the two agree whenever they are
 * handed out.
 */
#include "platform/engine/scene.h"

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace platform {

Scene::Scene(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)),
      root_(std::make_unique<GameObject>(*this, "", nullptr)) {
  root_->SetRect(0, 0, kCanvasWidth, kCanvasHeight);
}

Scene::~Scene() = default;

float Scene::canvas_height() const { return engine_->canvas_height(); }

GameObject& Scene::top_layer() {
  if (!top_layer_) {
    top_layer_ = &root_->AddChild(std::string(kTopLayerName));
    top_layer_->SetRect(0, 0, kCanvasWidth, kCanvasHeight);
    top_layer_->rect().follow_bottom = 1;  // covers a tall screen whole
  }
  return *top_layer_;
}

GameObject* Scene::Find(std::string_view path) {
  if (path.empty()) return nullptr;
  return root_->Find(path);
}

void Scene::RegisterOperations(Component& component) {
  OperationTable table(std::string(component.ClassName()), operations_);
  // The table holds a reference to operations_, so what the component adds lands in the scene
  // directly and outlives this local.
  component.DescribeOperations(table);
}

const Operation* Scene::FindOperation(std::string_view name) const {
  auto it = operations_.find(name);
  return it == operations_.end() ? nullptr : &it->second;
}

Scene::CallResult Scene::Call(std::string_view name, std::optional<int> arg) {
  const Operation* op = FindOperation(name);
  if (!op) return {false, "unknown operation " + std::string(name)};
  if (op->takes_int && !arg) return {false, std::string(name) + " takes a whole number"};
  if (!op->takes_int && arg) return {false, std::string(name) + " takes no argument"};
  // Copy: the operation may reload or rebuild what holds it.
  auto fn = op->fn;
  // Every stored function takes an int, so an operation without an argument is called with 0.
  fn(arg.value_or(0));
  return {true, {}};
}

std::vector<std::string> Scene::OperationNames() const {
  std::vector<std::string> out;
  for (const auto& [name, op] : operations_) out.push_back(name);
  return out;
}

namespace {
void Collect(const GameObject& obj, std::vector<Component*>& out) {
  for (const auto& c : obj.components()) out.push_back(c.get());
  for (const auto& child : obj.children()) Collect(*child, out);
}
}  // namespace

// Returns the cached vector itself: a structure change during a loop leaves it alone, but the next
// ordered query clears and refills it under that loop.
const std::vector<Component*>& Scene::ComponentsInOrder() {
  if (order_dirty_) {
    order_.clear();
    Collect(*root_, order_);
    updaters_.clear();
    for (Component* c : order_)
      if (c->HasUpdate()) updaters_.push_back(c);
    order_dirty_ = false;
  }
  return order_;
}

const std::vector<Component*>& Scene::UpdatersInOrder() {
  // Called for its side effect: it refreshes updaters_ when the tree has changed.
  ComponentsInOrder();
  return updaters_;
}

Component* Scene::FindComponent(std::string_view class_name) {
  for (Component* c : ComponentsInOrder())
    if (c->ClassName() == class_name) return c;
  return nullptr;
}

}  // namespace platform
