// The stores' one log line for a key read as another type than it holds.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"

namespace platform {

// Says it once per key and type asked, until the key is written again: a component that reads
// a key every frame must not repeat the line.
class WrongTypeLog {
 public:
  void Report(DebugLog& log, std::string_view key, PrefType stored, PrefType asked) {
    if (!logged_.insert(Id(key, asked)).second) return;
    log.Warn("Prefs: key \"" + std::string(key) + "\" holds " + PrefTypeName(stored) +
             ", read as " + PrefTypeName(asked) + "; gave " + PrefTypeName(asked) + " zero");
  }
  // The key was written: a wrong read of it is worth a line again.
  void Forget(std::string_view key) {
    if (logged_.empty()) return;
    for (PrefType t : {PrefType::Int, PrefType::Float, PrefType::Text}) logged_.erase(Id(key, t));
  }
  void Clear() { logged_.clear(); }

 private:
  static std::string Id(std::string_view key, PrefType asked) {
    return std::string(key) + '\0' + PrefTypeName(asked);
  }
  std::unordered_set<std::string> logged_;
};

}  // namespace platform
