// Component: the base of every piece of behaviour and every widget on a scene object.
//
// Lifecycle, driven by the Engine (see engine.h for the exact order):
//   Awake()   once, after the whole scene has been built, in scene order
//   Start()   once, after every component's Awake, in scene order
//   Update()  every frame while the object is active in the hierarchy
//   OnDestroy() when the scene is unloaded (reload or quit)
// A component reaches the services through its engine (prefs(), files(), clock(), ...), never
// through a global, so tests and scripts can replace them.
#pragma once

#include <memory>
#include <string_view>

#include "platform/engine/pointer_event.h"

namespace platform {

class AdService;
class Clock;
class DataDirectory;
class DebugLog;
class Engine;
class GameObject;
class OperationTable;
class PreferencesStore;
class Random;
class Scene;
class SceneFields;
namespace paint {
class PaintRecorder;
struct PaintFrame;
}  // namespace paint

// Gives a component class its name: TK_COMPONENT(MoneyHandler) inside the class body.
#define TK_COMPONENT(Name)                                              \
 public:                                                                \
  static constexpr std::string_view kClassName = #Name;                 \
  std::string_view ClassName() const override { return kClassName; }   \
                                                                        \
 private:

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual std::string_view ClassName() const = 0;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnPointerClick() {}
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnDestroy() {}

  // False for passive components (widgets) so the frame loop skips them. Asked when the scene's
  // component order is built, so the answer must not change once the component is attached.
  virtual bool HasUpdate() const { return true; }
  // True when the component handles a click / drags on its object.
  virtual bool HandlesClick() const { return false; }
  virtual bool HandlesDrag() const { return false; }

  // How the component looks: what it records when the painter reaches its object, in the order
  // the object's components were added (the widgets; logic records nothing). PaintOver comes
  // after the object's children (a scroll view's thumb).
  virtual void Paint(paint::PaintRecorder&, const paint::PaintFrame&) const {}
  virtual void PaintOver(paint::PaintRecorder&, const paint::PaintFrame&) const {}
  // True while the object and what it holds are drawn greyed (a disabled button).
  virtual bool GreysSubtree() const { return false; }

  // The scene references the component holds, by the names of the rules.
  virtual void DescribeFields(SceneFields&) {}
  // The operations that buttons, tests and scripts call by name.
  virtual void DescribeOperations(OperationTable&) {}

  GameObject& gameObject() const { return *owner_; }
  Scene& scene() const;
  Engine& engine() const;
  // First component of type T on this component's own game object, or nullptr.
  template <class T>
  T* GetComponent() const;

  PreferencesStore& prefs() const;
  DataDirectory& files() const;
  const Clock& clock() const;
  Random& random() const;
  DebugLog& log() const;
  AdService& ads() const;
  // Seconds of the current frame.
  float frame_time() const;

  // The component's field table (built on first use from DescribeFields).
  SceneFields& fields();

 private:
  friend class GameObject;
  GameObject* owner_ = nullptr;
  std::unique_ptr<SceneFields> fields_;
};

}  // namespace platform

#include "platform/engine/game_object.h"

namespace platform {
template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
}  // namespace platform
