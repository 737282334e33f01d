#include "platform/sdl/display_wait.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <cmath>

namespace platform::sdl {

DisplayWait::DisplayWait(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
      info.info.x11.display) {
    display_ = info.info.x11.display;
    fd_ = ConnectionNumber(info.info.x11.display);
  }
#else
  (void)window;
#endif
}

bool DisplayWait::Wait(double seconds) {
  const int ms = seconds > 0 ? static_cast<int>(std::ceil(seconds * 1000)) : 0;
  if (fd_ < 0) {
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);  // pumps itself; the caller pumps again
    return true;
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  // Events Xlib read while waiting for a reply (the picture's upload) are in its queue, not on
  // the socket: they count as input too. Reading the queue's length touches no socket.
  if (reinterpret_cast<_XPrivDisplay>(display_)->qlen > 0) return true;
#endif
  pollfd p{fd_, POLLIN, 0};
  // Interrupted (a signal such as SIGTERM) or failed: pump, so SDL sees what happened.
  return ::poll(&p, 1, ms) != 0;
}

}  // namespace platform::sdl
