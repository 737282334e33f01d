/*
 * Sends each diagnostic line to a spdlog logger on stderr and, while capture is on, to a bounded
 * queue as well. Log, Warn and Error differ only in the level they hand to Emit, which does both.
 * The level filter sits in the logger, after the capture step, so it has no effect on what is
 * captured.
 */
#include "platform/log/debug_log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace platform {

namespace {

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warn: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    case LogLevel::Off: return spdlog::level::off;
  }
  return spdlog::level::warn;
}

}  // namespace

// Each DebugLog owns its logger, constructed directly and never registered with spdlog's global
// registry, so any number of them can live in one process (the tests make many).
DebugLog::DebugLog(LogLevel stderr_level) {
  auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  logger_ = std::make_shared<spdlog::logger>("tapkitchen", std::move(sink));
  logger_->set_pattern("[%H:%M:%S.%e] [%l] %v");
  logger_->set_level(ToSpd(stderr_level));
  logger_->flush_on(spdlog::level::warn);
}

DebugLog::~DebugLog() {
  if (logger_) logger_->flush();
}

void DebugLog::Log(std::string_view line) { Emit(LogLevel::Info, line); }
void DebugLog::Warn(std::string_view line) { Emit(LogLevel::Warn, line); }
void DebugLog::Error(std::string_view line) { Emit(LogLevel::Error, line); }

// Turning capture off keeps the lines already held; a smaller limit drops the oldest at once.
void DebugLog::SetCapture(bool on, std::size_t limit) {
  capture_ = on;
  capture_limit_ = limit;
  while (captured_.size() > capture_limit_) captured_.pop_front();
}

std::vector<std::string> DebugLog::TakeCaptured() {
  std::vector<std::string> out(std::make_move_iterator(captured_.begin()),
                               std::make_move_iterator(captured_.end()));
  // The strings were moved from, so the queue still holds their emptied shells until this clear.
  captured_.clear();
  return out;
}

void DebugLog::SetStderrLevel(LogLevel level) { logger_->set_level(ToSpd(level)); }

void DebugLog::Emit(LogLevel level, std::string_view line) {
  // A limit of 0 must skip this block, or pop_front would run on an empty queue.
  if (capture_ && capture_limit_ > 0) {
    if (captured_.size() >= capture_limit_) captured_.pop_front();
    captured_.emplace_back(line);
  }
  // The line goes in as an argument, so braces inside it are not read as a format.
  logger_->log(ToSpd(level), "{}", line);
}

}  // namespace platform
