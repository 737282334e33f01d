// WrittenBytes: what this process has passed to write(2) and pwrite(2) so far (/proc/self/io,
// "wchar"), the one count of a save's bytes, so that the game's idle minute and its floor are
// measured alike.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

inline uint64_t WrittenBytes() {
  std::ifstream io("/proc/self/io");
  std::string name;
  uint64_t value = 0;
  while (io >> name >> value)
    if (name == "wchar:") return value;
  return 0;
}
