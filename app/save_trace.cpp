/*
 * Appends a text trace of the save to a file: "S" lines with the fingerprint of the whole save,
 * "D" lines with one per item, and "M" lines with marks. State writes a block when the save
 * differs from the last one traced, and both State and Mark write through Line.
 */
#include "app/save_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/prefs/whole_save.h"

namespace app {

// Returns nullptr when the variable is unset or empty or the file cannot be opened, so callers
// must test for it. Appending keeps the lines of earlier processes.
std::unique_ptr<SaveTrace> SaveTrace::FromEnvironment() {
  const char* file = std::getenv(kEnvironment);
  if (!file || !*file) return nullptr;
  int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  return std::unique_ptr<SaveTrace>(new SaveTrace(fd));
}

SaveTrace::~SaveTrace() {
  if (fd_ >= 0) ::close(fd_);
}

void SaveTrace::State(const platform::PreferencesStore& store, const platform::DataDirectory& files) {
  const platform::WholeSave save = platform::ReadWholeSave(store, files);
  const uint64_t state = platform::Fingerprint(save);
  // any_ lets the first state through whatever last_ holds.
  if (any_ && state == last_) return;
  any_ = true;
  last_ = state;
  char hex[24];
  std::snprintf(hex, sizeof hex, "%016llx\n", static_cast<unsigned long long>(state));
  std::string lines = std::string("S ") + hex;
  for (const auto& [item, fingerprint] : Items(save)) {
    std::snprintf(hex, sizeof hex, "%016llx\n", static_cast<unsigned long long>(fingerprint));
    lines += "D " + item + ' ' + hex;
  }
  Line(lines);
}

std::map<std::string, uint64_t> SaveTrace::Items(const platform::WholeSave& save) {
  std::map<std::string, uint64_t> items;
  for (const auto& [key, value] : save.keys) {
    // Each item is fingerprinted as a save of its own; the "key " and "file " prefixes keep equal
    // names apart.
    platform::WholeSave one;
    one.keys.emplace(key, value);
    items.emplace("key " + key, platform::Fingerprint(one));
  }
  for (const auto& [name, content] : save.files) {
    platform::WholeSave one;
    one.files.emplace(name, content);
    items.emplace("file " + name, platform::Fingerprint(one));
  }
  return items;
}

void SaveTrace::Mark(std::string_view text) {
  std::string line = "M ";
  // Line breaks become spaces, so a mark stays on one line.
  for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
  line += '\n';
  Line(line);
}

void SaveTrace::Line(std::string_view line) {
  // One write(2) per call: with O_APPEND it lands whole, and a kill after it cannot undo it.
  while (!line.empty()) {
    const ssize_t n = ::write(fd_, line.data(), line.size());
    if (n <= 0) return;
    line.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace app
