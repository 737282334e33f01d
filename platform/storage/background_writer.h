// BackgroundWriter: the data directory's writer thread. A replace handed over only copies the
// content and returns; the thread writes what waits in passes (DurableFiles::WriteBatch: the
// temporary files synced together, one directory sync per pass), the latest content of a name
// winning when several wait. The caller never waits for the disk, except in Flush. A pass whose
// files could not be written keeps them for the next one; the lines that say so wait for the
// owner's thread to log them (DebugLog is not shared between threads).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/storage/durable_files.h"

namespace platform {

class BackgroundWriter {
 public:
  // Starts the thread, which writes into `root` and reports its steps to `record` (read at each
  // pass, so it must outlive the writer).
  BackgroundWriter(std::filesystem::path root, const DurableFiles::StepRecorder& record);
  ~BackgroundWriter();  // Stop()
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Hands the latest content of `name` to the thread.
  void Hand(std::string_view name, std::string_view content);
  // Waits until a pass has covered everything handed over; false when a file could not be written.
  bool Flush();
  // Ends the thread once what is asked is done; how many files were still unwritten.
  std::size_t Stop();

  // True while the last pass could not write every file (full or read-only disk).
  bool failing() const;
  // The lines to log since the last call.
  std::vector<std::string> TakeProblems();

  // Whether `name` waits or is being written, and its content.
  bool Holds(std::string_view name) const;
  std::optional<std::string> Held(std::string_view name) const;
  // Every name that waits or is being written.
  std::vector<std::string> HeldNames() const;

 private:
  void Run();

  const std::filesystem::path root_;
  const DurableFiles::StepRecorder& record_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // to the thread: something to write, a flush, or stop
  std::condition_variable done_;  // from the thread: a pass is over
  std::map<std::string, std::string, std::less<>> pending_;    // name -> latest content
  std::map<std::string, std::string, std::less<>> in_flight_;  // the pass being written
  uint64_t requested_ = 0;  // requests made (replaces and flushes)
  uint64_t served_ = 0;     // requests that a finished pass has covered
  bool stop_ = false;
  bool failing_ = false;
  std::vector<std::string> problems_;
  std::thread thread_;
};

}  // namespace platform
