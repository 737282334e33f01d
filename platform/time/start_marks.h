// Start-up marks: with TK_WINDOW_STATS set, the window's start prints when each of its steps is
// done ("tapkitchen: start: module loaded at 123456789 ns"), on the monotonic clock, so a
// measuring script that notes the moment it spawned the process can tell where the time to the
// first frame goes (bench/window_start.py). Without the variable nothing is printed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {

inline void MarkStart(const char* step) {
  if (!std::getenv("TK_WINDOW_STATS")) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "tapkitchen: start: %s at %lld ns\n", step,
               static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
}

}  // namespace platform
