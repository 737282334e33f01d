// The window's sleep on the display connection, on a real X server (Xvfb, skipped where the
// machine has none): quiet, it sleeps its time out and says there is nothing; input the server
// sends wakes it, and the pump that follows finds the event. The dummy driver has no connection
// to watch: it falls back to SDL's own wait and always has the caller pump.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/sdl/display_wait.h"

extern char** environ;

namespace {

// Xvfb on a display it picks itself; DISPLAY points at it while this lives.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                          "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    bool spawned = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    char c;
    while (spawned && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!spawned || number.empty()) return;
    if (const char* old = std::getenv("DISPLAY")) old_ = old;
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    ok_ = true;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (old_.empty()) ::unsetenv("DISPLAY");
    else ::setenv("DISPLAY", old_.c_str(), 1);
  }
  bool ok() const { return ok_; }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
  std::string old_;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TEST(DisplayWait, SleepsWhenQuietAndWakesForInputOnX11) {
  ::unsetenv("SDL_VIDEODRIVER");
  VirtualDisplay x;
  if (!x.ok()) GTEST_SKIP() << "no Xvfb on this machine";
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("wait", 0, 0, 200, 200, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  // The window's own start (map, expose, focus) is read and thrown away first.
  for (int i = 0; i < 20; ++i) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Delay(10);
  }
  platform::sdl::DisplayWait wait(window);
  EXPECT_TRUE(wait.watching());

  auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(wait.Wait(0.05)) << "nothing came from the display";
  EXPECT_GE(Seconds(t0), 0.045) << "it slept its time";
  EXPECT_FALSE(wait.Wait(0)) << "a look without a sleep";

  SDL_WarpMouseInWindow(window, 50, 60);  // the server answers with a pointer motion
  t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(wait.Wait(5));
  EXPECT_LT(Seconds(t0), 4.0) << "woken by the input, not by the time";
  SDL_PumpEvents();
  SDL_Event e;
  bool motion = false;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
    motion = motion || e.type == SDL_MOUSEMOTION;
  EXPECT_TRUE(motion) << "the pump after the wake found the event";

  SDL_DestroyWindow(window);
  SDL_Quit();
}

TEST(DisplayWait, WithoutAConnectionTheCallerAlwaysPumps) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("wait", 0, 0, 100, 100, 0);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  platform::sdl::DisplayWait wait(window);
  EXPECT_FALSE(wait.watching());
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the window's start: a wait would end at once
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(wait.Wait(0.03));
  EXPECT_GE(Seconds(t0), 0.025) << "SDL's own wait slept";
  SDL_DestroyWindow(window);
  SDL_Quit();
  ::unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
