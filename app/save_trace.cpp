#include "app/save_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/prefs/whole_save.h"

namespace app {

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
  const uint64_t state = platform::Fingerprint(platform::ReadWholeSave(store, files));
  if (any_ && state == last_) return;
  any_ = true;
  last_ = state;
  char line[32];
  std::snprintf(line, sizeof line, "S %016llx\n", static_cast<unsigned long long>(state));
  Line(line);
}

void SaveTrace::Mark(std::string_view text) {
  std::string line = "M ";
  for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
  line += '\n';
  Line(line);
}

void SaveTrace::Line(std::string_view line) {
  // One write(2) per line: with O_APPEND it lands whole, and a kill after it cannot undo it.
  while (!line.empty()) {
    const ssize_t n = ::write(fd_, line.data(), line.size());
    if (n <= 0) return;
    line.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace app
