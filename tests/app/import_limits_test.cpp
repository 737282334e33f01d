// `tapkitchen save import` holds an incoming save to what the game itself reads and writes: a
// file the next start would set aside, keys without number or size, values the game never
// writes are refused, the save left as it was; and a save from a clock far ahead pays again
// within one offline cap.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "game/data/keys.h"
#include "platform/save/save_archive.h"
#include "support/game_harness.h"

namespace {

namespace fs = std::filesystem;
using platform::SavedKey;
using platform::SaveSnapshot;
using testing_support::GameHarness;
using testing_support::TempDir;

// Checks importing a save through the real binary, from the incoming file to the exit code, the
// message and the data left on disk. A short game played in this process is exported, its archive
// decoded, edited and encoded again, and the result is written to a file that a child process
// imports. Refusals are judged by comparing snapshots of the target save taken before and after;
// accepted imports by the exit code and, for the clock case, by a script played on the imported
// save. The game that makes the target save must be closed before its snapshot is taken and the
// binary runs on its directory.
struct Process {
  int rc = -1;
  std::string out, err;
};

// Each call overwrites the same two output files in `dir`, so the texts are read into the result
// before returning. The arguments go through a shell as they stand: paths in them need Quoted
// first.
Process RunBinary(const fs::path& dir, const std::string& args) {
  const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  const std::string cmd = std::string("\"") + TK_BINARY + "\" " + args + " </dev/null >\"" +
                          out.string() + "\" 2>\"" + err.string() + "\"";
  const int status = std::system(cmd.c_str());
  Process p;
  // std::system returns a wait status, not an exit code, so it has to be unpacked; -1 stands for a
  // shell that did not exit normally.
  p.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  p.out = testing_support::ReadFile(out);
  p.err = testing_support::ReadFile(err);
  return p;
}

std::string Quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

// Removes a key of the same name first, so the snapshot never holds two values for it. The new key
// goes to the end, out of order, and Edited sorts afterwards.
void SetKey(SaveSnapshot& s, SavedKey key) {
  std::erase_if(s.keys, [&](const SavedKey& k) { return k.name == key.name; });
  s.keys.push_back(std::move(key));
}

// A played save's export with `edit` made to it, written back with a good checksum.
std::string Edited(const std::string& exported, const std::function<void(SaveSnapshot&)>& edit) {
  std::string error;
  std::optional<platform::SaveArchive> archive = platform::DecodeSaveArchive(exported, &error);
  EXPECT_TRUE(archive) << error;
  // A failed EXPECT does not stop the function, and ASSERT cannot be used in one that returns a
  // value, so this return keeps the empty optional from being dereferenced.
  if (!archive) return {};
  edit(archive->save);
  archive->save.Sort();
  return platform::EncodeSaveArchive(*archive);
}

// The save as on disk, opened as a new process would.
SaveSnapshot OnDisk(const fs::path& dir) {
  platform::DebugLog log(platform::LogLevel::Off);
  platform::DataDirectory files(dir, log);
  auto prefs = platform::SqlitePreferencesStore::Open(dir / "prefs.sqlite3", log);
  return platform::DirectorySaveAccess(*prefs, files).Take();
}

std::string PlayedExport(const fs::path& dir) {
  testing_support::HarnessOptions o;
  o.backups = true;
  GameHarness game(dir, o);
  for (int i = 0; i < 20; ++i) game.TapProduct();
  game.Frames(30);
  // Set after the frames, so that nothing earned in play changes the figure exported.
  game.prefs().SetFloat(game::kMoney, 4321);
  game.files().Flush();
  return game.saves().ExportFile();
}

TEST(ImportLimits, WhatTheGameWouldNotReadOrNeverWritesIsRefusedAndTheSaveKept) {
  TempDir temp;
  const std::string good = PlayedExport(temp.path() / "source");
  const fs::path data = temp.path() / "data";
  {
    GameHarness game(data, {});
    // Differs from the 4321 in the incoming save, so an import that went through by mistake would
    // show up when the snapshots are compared.
    game.prefs().SetFloat(game::kMoney, 42);
  }
  const SaveSnapshot before = OnDisk(data);

  struct Case {
    const char* what;
    std::function<void(SaveSnapshot&)> edit;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"a data file over the 1 MiB the game reads",
       [](SaveSnapshot& s) {
         // Adds 1048576 spaces to what the file already holds, so it ends over the limit by its
         // old length. Trailing spaces leave JSON valid, which makes size the only ground for
         // refusal.
         for (auto& f : s.files)
           if (f.name == "product_3.json") f.content += std::string(1u << 20, ' ');
       },
       "product_3.json is larger than 1048576 bytes"},
      {"1001 keys the game does not know",
       [](SaveSnapshot& s) {
         for (int i = 0; i < 1001; ++i) s.keys.push_back(SavedKey::Int("Later" + std::to_string(i), i));
       },
       "1001 keys the game does not know"},
      {"300 KiB of keys the game does not know",
       [](SaveSnapshot& s) {
         // 75 values of 4096 bytes make 307200 bytes, or 300 KiB, while 75 keys are fewer than the
         // hundred accepted further down: the size must be what is refused, not the count.
         for (int i = 0; i < 75; ++i)
           s.keys.push_back(SavedKey::Text("Later" + std::to_string(i), std::string(4096, 'x')));
       },
       "bytes of keys the game does not know"},
      {"a negative count of taps", [](SaveSnapshot& s) { SetKey(s, SavedKey::Int("StatTaps", -5)); },
       "\"StatTaps\" is -5"},
      {"a time played out of range",
       [](SaveSnapshot& s) { SetKey(s, SavedKey::Float("StatTimePlayed", -5.5e20f)); },
       "\"StatTimePlayed\""},
      {"a money earned not finite",
       [](SaveSnapshot& s) { SetKey(s, SavedKey::Float("StatMoneyEarned", NAN)); },
       "\"StatMoneyEarned\""},
      {"sound neither on nor off", [](SaveSnapshot& s) { SetKey(s, SavedKey::Int("SoundOn", 7)); },
       "\"SoundOn\" is 7, not from 0 to 1"},
      {"a notation the settings do not have",
       [](SaveSnapshot& s) { SetKey(s, SavedKey::Text("Notation", "roman")); }, "\"Notation\""},
      {"a window of no width",
       [](SaveSnapshot& s) { SetKey(s, SavedKey::Int("WindowOutputWidth", 0)); },
       "\"WindowOutputWidth\" is 0"},
      {"a window of a million pixels",
       [](SaveSnapshot& s) { SetKey(s, SavedKey::Int("WindowOutputHeight", 1000000)); },
       "\"WindowOutputHeight\" is 1000000"},
  };
  const fs::path file = temp.path() / "incoming.tksave";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    { std::ofstream(file, std::ios::binary) << Edited(good, c.edit); }
    const Process p = RunBinary(temp.path(), "--data-dir " + Quoted(data) + " save import " + Quoted(file));
    EXPECT_EQ(p.rc, 2) << p.out;
    EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("; the save is unchanged\n"), std::string::npos) << p.err;
    // Together with the check above, which wants the newline right after the closing words, this
    // makes the whole of stderr a single line.
    EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
    // The cases share one target save and never reset it, so each must leave it exactly as the
    // first found it.
    EXPECT_EQ(OnDisk(data), before);
    EXPECT_FALSE(fs::exists(data / "backups")) << "nothing backed up: nothing was to change";
  }

  // Within the bounds: a later version's hundred keys, a window's size and the settings.
  { std::ofstream(file, std::ios::binary) << Edited(good, [](SaveSnapshot& s) {
      // A hundred values of 1000 bytes come to 100000 bytes, a third of the size refused above and
      // a tenth of the count, so unknown keys as such are no reason to refuse.
      for (int i = 0; i < 100; ++i) s.keys.push_back(SavedKey::Text("Later" + std::to_string(i), std::string(1000, 'y')));
      SetKey(s, SavedKey::Int("WindowOutputWidth", 1920));
      SetKey(s, SavedKey::Int("WindowOutputHeight", 1080));
      SetKey(s, SavedKey::Int("SoundOn", 0));
      SetKey(s, SavedKey::Text("Notation", "scientific"));
      SetKey(s, SavedKey::Float("StatTimePlayed", 3.6e6f));
    }); }
  const Process p = RunBinary(temp.path(), "--data-dir " + Quoted(data) + " save import " + Quoted(file));
  EXPECT_EQ(p.rc, 0) << p.err;
}

// A save exported from a machine whose clock stood in the year 9999: the first three hours (the
// cap at offline level 0) of this machine's clock pay nothing, the hour after pays.
TEST(ImportLimits, ASaveFromAClockFarAheadPaysAgainWithinOneCap) {
  TempDir temp;
  const std::string good = PlayedExport(temp.path() / "source");
  const fs::path file = temp.path() / "ahead.tksave";
  { std::ofstream(file, std::ios::binary) << Edited(good, [](SaveSnapshot& s) {
      SetKey(s, SavedKey::Text("LatestSeenTime", "9999-12-31 23:00:00 +0000"));
      SetKey(s, SavedKey::Float("HelpersStrength", 10));
      SetKey(s, SavedKey::Int("Helper0Lvl", 1));
    }); }
  const fs::path data = temp.path() / "data";
  const Process imported = RunBinary(temp.path(), "--data-dir " + Quoted(data) + " save import " + Quoted(file));
  // Stops here on a failed import, since the script below would otherwise play on a directory
  // without the imported save.
  ASSERT_EQ(imported.rc, 0) << imported.err;
  // 10800 seconds are the three hours of the cap, after which the panel must be hidden; 3600 more
  // are the paying hour, after which it must show. Each `active` line prints one answer, hence
  // "false" and then "true" in the output.
  const fs::path script = temp.path() / "away.tks";
  { std::ofstream(script) << "relaunch 10800\nactive TestClickOnObjectScript.offline_panel\n"
                             "relaunch 3600\nactive TestClickOnObjectScript.offline_panel\n"; }
  const Process played = RunBinary(temp.path(), "script " + Quoted(script) + " --seed 1 --data-dir " + Quoted(data));
  ASSERT_EQ(played.rc, 0) << played.err;
  EXPECT_EQ(played.out, "false\ntrue\n");
}

}  // namespace
