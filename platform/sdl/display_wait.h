// DisplayWait: sleeps until the display connection has something to read, without asking SDL.
// Internal to platform/sdl.
//
// SDL's own wait pumps its event sources before and after sleeping, and every pump on X11 asks
// the connection for replies and events it has not got: several failed non-blocking reads each
// time, hundreds a second in an idle window that only ticks. Watching the connection's socket
// (and the queue of events Xlib already read) lets the window pump only when there is something
// to pump. Where the connection cannot be watched (not X11, or an offscreen driver), Wait falls
// back to SDL's wait.
#pragma once

#include <SDL.h>

namespace platform::sdl {

class DisplayWait {
 public:
  explicit DisplayWait(SDL_Window* window);

  // Sleeps up to `seconds` (0: only looks) until the display has input; true when it has (or
  // when it cannot tell: the caller then pumps, as before).
  bool Wait(double seconds);
  bool watching() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  void* display_ = nullptr;  // the X11 Display, for the events Xlib has queued already
};

}  // namespace platform::sdl
