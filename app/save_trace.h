// SaveTrace: a seam for the crash tests, off unless TK_TEST_SAVE_TRACE=FILE is in the
// environment. The game then appends to FILE, with one unbuffered write each (so a SIGKILL
// cannot lose a line that was written):
//   S <hex>   the fingerprint of the whole save as the game sees it (platform/prefs/whole_save.h)
//             at open and each time a unit of changes is handed to the disk, before it can reach
//             it (only when it differs from the line before), followed in the same write by
//   D <item> <hex>  one line per key ("key NAME") and data file ("file NAME") of that save with
//             the fingerprint of that item alone, so a save that matches no state can be told
//             apart from the nearest one item by item
//   M <text>  a script command about to run
// A test that kills the game compares the save it then finds with these states: it must be one
// of them, and which one tells whether the command in flight was saved.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class DataDirectory;
class PreferencesStore;
struct WholeSave;
}  // namespace platform

namespace app {

class SaveTrace {
 public:
  static constexpr const char* kEnvironment = "TK_TEST_SAVE_TRACE";
  // nullptr when the environment does not ask for a trace.
  static std::unique_ptr<SaveTrace> FromEnvironment();
  ~SaveTrace();

  void State(const platform::PreferencesStore& store, const platform::DataDirectory& files);
  void Mark(std::string_view text);

  // Each key ("key NAME") and data file ("file NAME") of `save` with its own fingerprint: the
  // D lines of a state.
  static std::map<std::string, uint64_t> Items(const platform::WholeSave& save);

 private:
  explicit SaveTrace(int fd) : fd_(fd) {}
  void Line(std::string_view line);
  int fd_ = -1;
  uint64_t last_ = 0;
  bool any_ = false;
};

}  // namespace app
