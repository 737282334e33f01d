// SmallDisk: a tiny filesystem of its own (a tmpfs mounted on a fresh temporary directory) that a
// test can fill up or turn read-only, to see how the game behaves when its saves cannot be
// written. Mounting needs root (CAP_SYS_ADMIN); where it is not permitted, ok() is false and
// the test skips:
//
//   SmallDisk disk(512 << 10);
//   if (!disk.ok()) GTEST_SKIP() << disk.reason();
//   disk.Fill();  ...  disk.Free();
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace testing_support {

class SmallDisk {
 public:
  explicit SmallDisk(std::size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool ok() const { return mounted_; }
  const std::string& reason() const { return reason_; }
  const std::filesystem::path& path() const { return path_; }

  // Takes every free byte with a filler file (kept outside `path()/data`); Free() gives them back.
  void Fill();
  void Free();
  // Remounts the filesystem read-only (true) or writable again (false).
  bool SetReadOnly(bool read_only);
  // Free bytes as the filesystem reports them.
  std::size_t FreeBytes() const;

 private:
  std::filesystem::path path_;
  std::size_t bytes_;
  bool mounted_ = false;
  std::string reason_;
  int fill_count_ = 0;
};

}  // namespace testing_support
