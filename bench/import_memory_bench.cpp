// The memory `tapkitchen save import FILE` takes beyond what the process already holds, against
// the file's size: a played save's export, and a file of a million keys a later version does not
// write (refused). Each import runs in a child process forked for it; its peak resident set, less
// that of a child forked the same way that imports nothing (the floor, in the same run), is the
// import's memory. Counters: extra_kb, file_kb and extra_per_file_byte.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "app/app_options.h"
#include "app/save_command.h"
#include "platform/save/save_archive.h"
#include "support/game_harness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameHarness;
using testing_support::HarnessOptions;
using testing_support::TempDir;

// The peak resident set of a child that runs `work`, in KiB.
long ChildPeakKb(const std::function<void()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    work();
    ::_exit(0);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return -1;
  return usage.ru_maxrss;
}

std::string PlayedExport(const fs::path& dir) {
  HarnessOptions o;
  o.backups = true;
  GameHarness game(dir, o);
  for (int i = 0; i < 40; ++i) game.TapProduct();
  game.Frames(30);
  game.files().Flush();
  return game.saves().ExportFile();
}

// The export with a million keys of another version added (about 50 MB).
std::string MillionKeys(const std::string& exported) {
  std::string error;
  platform::SaveArchive archive = *platform::DecodeSaveArchive(exported, &error);
  for (int i = 0; i < 1000000; ++i)
    archive.save.keys.push_back(platform::SavedKey::Int("Later" + std::to_string(i), i));
  archive.save.Sort();
  return platform::EncodeSaveArchive(archive);
}

void BM_ImportMemory(benchmark::State& state) {
  TempDir temp;
  const fs::path file = temp.path() / "incoming.tksave";
  const fs::path data = temp.path() / "data";
  const bool million = state.range(0) != 0;
  // Made in a child, so that none of it stays in this process's heap, which the import's
  // children would otherwise reuse without growing.
  ChildPeakKb([&] {
    const std::string played = PlayedExport(temp.path() / "source");
    std::ofstream(file, std::ios::binary) << (million ? MillionKeys(played) : played);
    GameHarness game(data, {});
  });
  ::malloc_trim(0);
  const auto size = static_cast<double>(fs::file_size(file));
  app::ParseOutcome parsed =
      app::ParseAppOptions({"--data-dir", data.string(), "--log-level", "off", "save", "import", file.string()});
  if (!parsed.options) {
    state.SkipWithError(parsed.error.c_str());
    return;
  }
  const app::AppOptions options = *parsed.options;
  long extra = 0;
  for (auto _ : state) {
    const long floor = ChildPeakKb([] {});
    const long peak = ChildPeakKb([&] {
      std::ostringstream out, err;
      app::RunSaveCommand(options, out, err);
    });
    extra = peak - floor;
  }
  state.counters["extra_kb"] = static_cast<double>(extra);
  state.counters["file_kb"] = size / 1024;
  state.counters["extra_per_file_byte"] = static_cast<double>(extra) * 1024 / size;
}
BENCHMARK(BM_ImportMemory)->Arg(0)->Arg(1)->ArgName("million_keys")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
