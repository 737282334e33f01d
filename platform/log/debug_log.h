// DebugLog: the game's diagnostic lines. Lines go to stderr through spdlog and, when capture is
// on (tests, scripts), into a bounded buffer that can be taken out. Diagnostics carry no behaviour.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog { class logger; }

namespace platform {

enum class LogLevel { Debug, Info, Warn, Error, Off };

class DebugLog {
 public:
  // `stderr_level`: lines below it are not printed (they are still captured).
  explicit DebugLog(LogLevel stderr_level = LogLevel::Warn);
  ~DebugLog();
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;

  // The game's own debug lines (what the rules call "the debug log").
  void Log(std::string_view line);
  // Problems with saved state, files or the platform: one clear line each.
  void Warn(std::string_view line);
  void Error(std::string_view line);

  // Capture keeps at most `limit` most recent lines; TakeCaptured empties the buffer.
  void SetCapture(bool on, std::size_t limit = 100000);
  std::vector<std::string> TakeCaptured();
  const std::deque<std::string>& captured() const { return captured_; }

  void SetStderrLevel(LogLevel level);

 private:
  void Emit(LogLevel level, std::string_view line);

  std::shared_ptr<spdlog::logger> logger_;
  bool capture_ = false;
  std::size_t capture_limit_ = 100000;
  std::deque<std::string> captured_;
};

}  // namespace platform
