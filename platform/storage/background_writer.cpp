/*
 * Writes named file contents on a thread of its own, so callers only copy strings under the mutex.
 * Contents wait in pending_ until Run swaps them into in_flight_ and writes them as one batch with
 * the lock released; failed ones return to pending_. The counters requested_ and served_ show when
 * a pass is due and which requests it covered. Flush needs the running thread, so it must come
 * before Stop.
 */
#include "platform/storage/background_writer.h"

#include <utility>

#include "platform/text/plural.h"

namespace platform {

BackgroundWriter::BackgroundWriter(std::filesystem::path root,
                                   const DurableFiles::StepRecorder& record)
    : root_(std::move(root)), record_(record), thread_([this] { Run(); }) {}

BackgroundWriter::~BackgroundWriter() { Stop(); }

void BackgroundWriter::Hand(std::string_view name, std::string_view content) {
  {
    std::lock_guard lock(mutex_);
    // A newer content replaces one still waiting, so only the latest is written.
    pending_.insert_or_assign(std::string(name), std::string(content));
    ++requested_;
  }
  wake_.notify_one();
}

bool BackgroundWriter::Flush() {
  std::unique_lock lock(mutex_);
  // Taking a ticket forces a pass even with nothing new, which retries failed files. With
  // requested_ at 4 the ticket is 5, and a pass already running for 4 does not end the wait.
  const uint64_t ticket = ++requested_;
  wake_.notify_one();
  done_.wait(lock, [&] { return served_ >= ticket; });
  return !failing_;
}

std::size_t BackgroundWriter::Stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  // Read without the lock, as the joined thread is gone; what remains are files whose last write
  // failed.
  return pending_.size();
}

bool BackgroundWriter::failing() const {
  std::lock_guard lock(mutex_);
  return failing_;
}

std::vector<std::string> BackgroundWriter::TakeProblems() {
  std::vector<std::string> lines;
  std::lock_guard lock(mutex_);
  lines.swap(problems_);
  return lines;
}

bool BackgroundWriter::Holds(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return pending_.contains(name) || in_flight_.contains(name);
}

std::optional<std::string> BackgroundWriter::Held(std::string_view name) const {
  std::lock_guard lock(mutex_);
  // pending_ goes first because its content is newer than the one being written.
  if (auto it = pending_.find(name); it != pending_.end()) return it->second;
  if (auto it = in_flight_.find(name); it != in_flight_.end()) return it->second;
  return std::nullopt;
}

std::vector<std::string> BackgroundWriter::HeldNames() const {
  std::vector<std::string> names;
  std::lock_guard lock(mutex_);
  // A name handed in again during its write is listed twice.
  for (const auto* waiting : {&in_flight_, &pending_})
    for (const auto& entry : *waiting) names.push_back(entry.first);
  return names;
}

void BackgroundWriter::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stop_ || requested_ > served_; });
    // Failed files do not raise requested_, so a full disk cannot keep the thread from ending.
    if (stop_ && requested_ == served_) return;
    const uint64_t target = requested_;
    in_flight_.swap(pending_);
    lock.unlock();
    std::vector<FileChange> changes;
    changes.reserve(in_flight_.size());
    for (const auto& [name, content] : in_flight_) changes.push_back({name, content});
    std::vector<std::string> failed, why;
    const std::vector<bool> ok = DurableFiles::WriteBatch(root_, changes, why, &record_);
    for (std::size_t i = 0; i < changes.size(); ++i)
      if (!ok[i]) failed.push_back(changes[i].name);
    lock.lock();
    for (const std::string& name : failed) {
      // Kept for the next pass, unless a newer content is already waiting.
      auto it = in_flight_.find(name);
      if (!pending_.contains(name)) pending_.emplace(name, std::move(it->second));
    }
    in_flight_.clear();
    // A full disk fails every pass until there is room: one line when the files start to fail
    // (the first reason) and one when they are written again, not one per save.
    const bool was_failing = failing_;
    failing_ = !failed.empty();
    if (failing_ && !was_failing && !why.empty()) {
      why.resize(1);
      why[0] += "; " + Counted(pending_.size(), "file", "files") +
                " kept in memory and written at the next save";
    } else if (failing_) {
      why.clear();
    } else if (was_failing) {
      why.push_back("DataDirectory: writing works again; the unsaved files are written");
    }
    for (std::string& line : why)
      if (problems_.size() < 100) problems_.push_back(std::move(line));
    // Not requested_: a Hand during the write may have raised that from 5 to 6, and 6 needs
    // another pass.
    served_ = target;
    done_.notify_all();
  }
}

}  // namespace platform
