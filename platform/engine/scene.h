// Scene: the tree of game objects of one loaded scene, the operations its components publish,
// and the ordered list of components that the engine walks. Built by a scene builder function;
// rebuilt from scratch on every load.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/operations.h"

namespace platform {

class Component;
class Engine;
class GameObject;

class Scene {
 public:
  Scene(Engine& engine, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  Engine& engine() const { return *engine_; }
  // How tall the canvas is in canvas units (Engine::set_canvas_height): 960, or more on a tall
  // screen, which the root and the objects that follow its bottom edge take up.
  float canvas_height() const;
  GameObject& root() { return *root_; }
  const GameObject& root() const { return *root_; }
  // The top layer: the root's last child "TopLayer", drawn over the game and hit before it, where
  // what covers the whole game goes (the ad card). Made at its first use; objects added to the
  // root afterwards, or moved last among its children, stay under it.
  GameObject& top_layer();
  const GameObject* top_layer_if_made() const { return top_layer_; }
  static constexpr std::string_view kTopLayerName = "TopLayer";

  // Resolves a path from the root ("CoockingPanel/CoockingMenu/MenuDish1").
  GameObject* Find(std::string_view path);

  // Operations by name ("PanelsController.SetPanel").
  struct CallResult {
    bool ok = false;
    std::string error;  // why a call was refused: unknown name, missing or unexpected argument
  };
  CallResult Call(std::string_view name, std::optional<int> arg = std::nullopt);
  const Operation* FindOperation(std::string_view name) const;
  std::vector<std::string> OperationNames() const;

  // Every component in scene order: depth first, components in the order they were added.
  const std::vector<Component*>& ComponentsInOrder();
  // The components of that order whose HasUpdate() is true: what the frame loop calls.
  const std::vector<Component*>& UpdatersInOrder();
  // First component of class `class_name` in scene order ("MoneyHandler"), or nullptr.
  Component* FindComponent(std::string_view class_name);
  template <class T>
  T* FindComponent() {
    for (Component* c : ComponentsInOrder())
      if (auto* p = dynamic_cast<T*>(c)) return p;
    return nullptr;
  }

  // A counter that grows with every visible change; the backend redraws when it moved.
  uint64_t visual_version() const { return visual_version_; }
  void MarkDirty() { ++visual_version_; }

  // Internal: called by GameObject when the tree or the components change.
  void OnStructureChanged() { order_dirty_ = true; ++visual_version_; }
  void RegisterOperations(Component& component);

 private:
  Engine* engine_;
  std::string name_;
  std::unique_ptr<GameObject> root_;
  GameObject* top_layer_ = nullptr;
  std::map<std::string, Operation, std::less<>> operations_;
  std::vector<Component*> order_;
  std::vector<Component*> updaters_;
  bool order_dirty_ = true;
  uint64_t visual_version_ = 1;
};

}  // namespace platform
