// Fuzzes the opening of a preferences store file and the reading of its values: the input is
// the whole prefs.sqlite3 file as it might be found on a disk after damage or tampering. The
// store must open (a file that is not a store is moved aside and a new one made), every key must
// read with every type without a crash, and the store must take and keep a new write afterwards.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"

namespace fs = std::filesystem;

namespace {

const fs::path& WorkDir() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "tk-fuzz-prefs-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "prefs_store_fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path dir = WorkDir();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
  const fs::path file = dir / "prefs.sqlite3";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  static platform::DebugLog log(platform::LogLevel::Off);
  std::string error;
  auto store = platform::SqlitePreferencesStore::Open(file, log, &error);
  if (!store) {
    // A store of a newer file format that is not found damaged is refused, and left as it was.
    std::ifstream in(file, std::ios::binary);
    const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (error.find("newer game") != std::string::npos &&
        now == std::string(reinterpret_cast<const char*>(data), size))
      return 0;
    Fail("a writable directory gave no store: " + error);
  }

  for (const std::string& key : store->Keys()) {
    if (!store->HasKey(key)) Fail("a listed key is missing: " + key);
    if (!store->TypeOf(key)) Fail("a listed key has no type: " + key);
    (void)store->GetInt(key);
    (void)store->GetFloat(key);
    (void)store->GetString(key);
  }

  // The opened store must be usable: a write is kept and survives reopening.
  store->SetInt("FuzzProbe", 12345);
  store->SetFloat("FuzzProbeF", 0.5f);
  if (store->GetInt("FuzzProbe") != 12345) Fail("a write did not read back");
  store->WaitForDisk();  // the writes committed before they are judged
  if (store->write_failing()) Fail("a store that opened cannot be written");
  store.reset();
  auto reopened = platform::SqlitePreferencesStore::Open(file, log, &error);
  if (!reopened) Fail("the store did not reopen: " + error);
  if (reopened->GetInt("FuzzProbe") != 12345 || reopened->GetFloat("FuzzProbeF") != 0.5f)
    Fail("a write was lost across reopening");
  return 0;
}
