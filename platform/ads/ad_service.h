// AdService: the advertising service as the game sees it: initialise with a game identifier, load
// an ad unit, show an ad unit. Every callback reaches its listener on the main thread, from
// DispatchPending(), which the engine calls once per frame after the components' Update.
// A listener that is going away calls Forget() so that no callback reaches it afterwards.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

class Scene;

enum class AdInitError { Unknown, InternalError, InvalidArgument, AdBlockerDetected };
enum class AdLoadError { Unknown, InitializeFailed, InternalError, InvalidArgument, NoFill, Timeout };
enum class AdShowError {
  Unknown, NotInitialized, NotReady, VideoPlayerError, InvalidArgument, NoConnection,
  AlreadyShowing, InternalError
};
enum class AdCompletion { Skipped, Completed, Unknown };

const char* ToString(AdInitError e);
const char* ToString(AdLoadError e);
const char* ToString(AdShowError e);
const char* ToString(AdCompletion c);

class AdInitListener {
 public:
  virtual ~AdInitListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(AdInitError error, const std::string& message) = 0;
};

class AdLoadListener {
 public:
  virtual ~AdLoadListener() = default;
  virtual void OnAdLoaded(const std::string& unit) = 0;
  virtual void OnAdFailedToLoad(const std::string& unit, AdLoadError error,
                                const std::string& message) = 0;
};

class AdShowListener {
 public:
  virtual ~AdShowListener() = default;
  virtual void OnShowFailure(const std::string& unit, AdShowError error,
                             const std::string& message) = 0;
  virtual void OnShowStart(const std::string& unit) = 0;
  virtual void OnShowClick(const std::string& unit) = 0;
  virtual void OnShowComplete(const std::string& unit, AdCompletion state) = 0;
};

class AdService {
 public:
  virtual ~AdService() = default;
  virtual void Initialize(std::string_view game_id, bool test_mode, AdInitListener* listener) = 0;
  virtual void Load(std::string_view unit, AdLoadListener* listener) = 0;
  virtual void Show(std::string_view unit, AdShowListener* listener) = 0;
  // Delivers the callbacks that are due; main thread, once per frame.
  virtual void DispatchPending(double frame_seconds) = 0;
  // Drops every pending callback to `listener` (any of the three kinds). `listener` is the
  // listener object's most-derived address, which is what `ListenerIdentity` gives for any
  // pointer to it (the object itself, its Component base or one of its listener bases): a class
  // that derives from Component and a listener has different addresses for those bases.
  virtual void Forget(const void* listener) = 0;
  template <class T>
  void ForgetObject(const T* object) { Forget(ListenerIdentity(object)); }

  template <class T>
  static const void* ListenerIdentity(const T* object) {
    if constexpr (std::is_polymorphic_v<T>) return dynamic_cast<const void*>(object);
    else return object;
  }
  // True while the service covers the screen with an ad of its own (the desktop placeholder).
  virtual bool showing() const { return false; }
  // The scene on whose top layer a service that draws its own ads puts them (the desktop
  // placeholder's card); the engine attaches every scene it builds and detaches it (nullptr)
  // before the scene goes.
  virtual void AttachScene(Scene* /*scene*/) {}
};

}  // namespace platform
