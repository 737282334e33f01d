// Engine: owns the current Scene, drives its lifecycle and frame loop, and routes input.
//
// Scene load (LoadScene is queued and carried out at the end of the current frame; Boot loads at
// once): the ad service detaches the old scene, OnDestroy for every component of it, the ad
// service forgets their callbacks, the builder builds the new tree, then Awake for every component
// in scene order (depth first, components in the order they were added), then Start for every
// component in the same order, then the ad service attaches the new scene (AdService::AttachScene).
// A scene load queued during Awake or Start is carried out at the end of the next frame.
//
// One frame, RunFrame(dt), in order:
//   1. keys pressed since the last frame become "down this frame" (KeyDownThisFrame)
//   2. Update of every component whose object is active in the hierarchy, in scene order
//      (a snapshot: objects moved during the walk are visited as they were ordered at its start)
//   3. ad-service callbacks (DispatchPending)
//   4. a queued scene load
//   5. PreferencesStore::CommitChanges: the frame's saves (and those of the input handled since
//      the last frame) committed as one unit; Boot ends the same way, unless it leaves its saves
//      to the first frame's unit (BootUnit::WithNextFrame)
//
// Pointer input, as the window or a test delivers it:
//   PointerDown(p)                 remembers the press and the object under p (hit test)
//   PointerMove(p)                 once the pointer has moved more than kDragThreshold from the
//                                  press: OnBeginDrag(delta) then OnDrag(delta) on the pressed
//                                  object's drag handler; afterwards OnDrag(delta) on every move
//   PointerUp(p)  while dragging:  OnEndDrag(delta of this last event)
//   PointerUp(p)  otherwise:       a click on the pressed object if the pointer is still over it:
//                                  OnPointerClick of its click handlers (a Button is one)
// Hit test: the topmost (last drawn) active object under the point that is a raycast target (an
// ad card on the scene's top layer covers everything),
// skipping what lies outside a clipping ancestor; an open panel is a raycast target, so it blocks
// what lies under it. A hit object without a handler passes the event to its nearest ancestor
// that has one.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/clipboard.h"
#include "platform/engine/pointer_event.h"
#include "platform/engine/rect_transform.h"

namespace platform {

class Component;
class AdService;
class Clock;
class DataDirectory;
class DebugLog;
class GameObject;
class PreferencesStore;
class Random;
class SaveFileTransfer;
class SaveKeeper;
class Scene;

struct Services {
  PreferencesStore* prefs = nullptr;
  DataDirectory* files = nullptr;
  Clock* clock = nullptr;
  Random* random = nullptr;
  DebugLog* log = nullptr;
  AdService* ads = nullptr;
  // Backups, export and import of the whole save; nullptr where nothing keeps backups (most
  // tests).
  SaveKeeper* saves = nullptr;
};

using SceneBuilder = std::function<void(Scene&)>;

// When the saves of a boot are committed: at once, or at the end of the next frame (or a save
// asked for before it), together with that frame's.
enum class BootUnit { Now, WithNextFrame };

class Engine {
 public:
  explicit Engine(Services services);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void RegisterScene(std::string name, SceneBuilder builder);
  // Loads a registered scene at once (start-up). False when no such scene is registered. What
  // its Awake and Start saved (a new save's first keys and files) is one unit, committed at once
  // or with the next frame's (BootUnit::WithNextFrame: a page draws its first frame first).
  bool Boot(std::string_view name, BootUnit unit = BootUnit::Now);
  // Queues a load for the end of the current (or next) frame.
  void LoadScene(std::string_view name);
  // The same, with `between` run after the old scene is destroyed and before the new one is
  // built: a whole other save put in place, which the new scene then reads from the start.
  void LoadScene(std::string_view name, std::function<void()> between);
  // Queues a new build of the scene that is loaded now (a language switch, a wiped or replaced
  // save), so that no component needs to know the scene's name.
  void ReloadScene();
  void ReloadScene(std::function<void()> between);
  bool load_pending() const { return pending_load_.has_value(); }

  void RunFrame(float dt);
  float frame_time() const { return frame_time_; }
  uint64_t frame_count() const { return frame_count_; }
  // Seconds of game time since the engine was made (the sum of frame times).
  double time() const { return time_; }

  // Pointer input in canvas units.
  static constexpr float kDragThreshold = 5;
  void PointerDown(float x, float y);
  void PointerMove(float x, float y);
  void PointerUp(float x, float y);
  // The press ends without a release: a second finger came down (a pinch) or the system took the
  // pointer over. No click; a drag under way ends where it last was.
  void PointerCancel();
  // A press and release at one point: true when something took the click.
  bool TapAt(float x, float y);
  // A tap at the centre of `obj` through hit testing (what a player's finger would do); true when
  // it reached `obj` or one of its descendants.
  bool Tap(GameObject& obj);
  // A drag on `obj`: begins with steps[0], then one move per step, then ends. Goes straight to
  // the object's drag handlers (no hit test).
  void Drag(GameObject& obj, const std::vector<float>& dx_steps);
  GameObject* HitTest(float x, float y);
  // Where the last click was released, in canvas units (what a click handler may draw at).
  float click_x() const { return click_x_; }
  float click_y() const { return click_y_; }

  // Keyboard: a key name in lower case ("d", "escape", "space").
  void KeyDown(std::string_view key);
  bool KeyDownThisFrame(std::string_view key) const;
  bool AnyKeyDownThisFrame() const { return !keys_down_.empty(); }

  // The application loses (true) or regains (false) the foreground.
  void Pause(bool paused);
  bool paused() const { return paused_; }
  // The player quits: pause(true), then OnApplicationQuit, then the scene is destroyed.
  void Quit();
  bool quit_requested() const { return quit_; }

  // News for a screen reader that shows as no text of its own (an order completed): the page's
  // polite live region says each once. A backend without one never takes them; only the last
  // kKeptNews wait.
  static constexpr std::size_t kKeptNews = 8;
  void Announce(std::string text);
  std::vector<std::string> TakeNews();

  // How tall the canvas is in canvas units: 960 (the default, the window's), up to
  // kTallestCanvasHeight on a taller screen (the page sets it from the screen's shape), which
  // every scene takes up through RectTransform::follow_top/bottom.
  float canvas_height() const { return canvas_height_; }
  void set_canvas_height(float h);

  Scene* scene() { return scene_.get(); }
  const Services& services() const { return services_; }
  PreferencesStore& prefs() const { return *services_.prefs; }
  DataDirectory& files() const { return *services_.files; }
  Clock& clock() const { return *services_.clock; }
  Random& random() const { return *services_.random; }
  DebugLog& log() const { return *services_.log; }
  AdService& ads() const { return *services_.ads; }
  // The desktop's clipboard where a window has set one (set_clipboard), else one in memory.
  Clipboard& clipboard() const { return clipboard_ ? *clipboard_ : memory_clipboard_; }
  // nullptr goes back to the one in memory.
  void set_clipboard(Clipboard* clipboard) { clipboard_ = clipboard; }
  // Save files in and out through the platform's dialogs, where it has them (the page); nullptr
  // elsewhere.
  SaveFileTransfer* save_files() const { return save_files_; }
  void set_save_files(SaveFileTransfer* transfer) { save_files_ = transfer; }

 private:
  void CarryOutLoad(const std::string& name, const std::function<void()>& between = {});
  void DestroyScene();
  GameObject* DragHandlerFor(GameObject* obj);
  void Click(GameObject& obj);
  // A press and release at (x, y) over `hit`, what HitTest(x, y) gives: a tap changes nothing
  // between its press and its release, so one hit test serves both.
  void PressAndRelease(float x, float y, GameObject* hit);

  Services services_;
  Clipboard* clipboard_ = nullptr;
  mutable MemoryClipboard memory_clipboard_;
  SaveFileTransfer* save_files_ = nullptr;
  std::map<std::string, SceneBuilder, std::less<>> builders_;
  std::unique_ptr<Scene> scene_;
  std::optional<std::string> pending_load_;
  std::function<void()> pending_between_;
  bool in_lifecycle_ = false;
  float frame_time_ = 0;
  uint64_t frame_count_ = 0;
  double time_ = 0;
  float click_x_ = 0, click_y_ = 0;
  std::set<std::string, std::less<>> keys_queued_, keys_down_;
  bool paused_ = false;
  bool quit_ = false;
  std::vector<std::string> news_;
  float canvas_height_ = kCanvasHeight;
  std::vector<Component*> frame_order_;  // RunFrame's copy of the updaters, kept for its storage

  struct Press {
    float x = 0, y = 0, last_x = 0, last_y = 0;
    GameObject* target = nullptr;
    bool dragging = false;
  };
  std::optional<Press> press_;
};

}  // namespace platform
