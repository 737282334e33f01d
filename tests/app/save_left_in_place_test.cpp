// Through the binary: what is not damage of the save is never handled as damage. A data
// directory behind a symbolic link, a long path, a full disk, too few file handles and a store
// written by a newer game each leave every file where it is: the game plays on that save, or
// exits 2 with one line, and the next start finds the save as it was.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/game_harness.h"
#include "support/small_disk.h"

namespace {

namespace fs = std::filesystem;

struct ShellRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs `prefix tapkitchen ARGS` in a shell (`prefix`: variables or a ulimit for it).
ShellRun Shell(const fs::path& dir, const std::string& prefix, const std::string& args) {
  const fs::path out = dir / "run.out", err = dir / "run.err";
  const std::string cmd = prefix + " \"" + TK_BINARY + "\" " + args + " >\"" + out.string() +
                          "\" 2>\"" + err.string() + "\"";
  const int status = std::system(cmd.c_str());
  ShellRun r;
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  r.out = testing_support::ReadFile(out);
  r.err = testing_support::ReadFile(err);
  return r;
}

std::string Quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

// The scripts: a run played and quit, and a look at what the save holds.
struct Scripts {
  fs::path play, look, minute;
  explicit Scripts(const fs::path& dir)
      : play(dir / "play.tks"), look(dir / "look.tks"), minute(dir / "minute.tks") {
    std::ofstream(play) << "set pref Money float 31337\nquit\n";
    std::ofstream(look) << "pref Money\nfile product_0.json\n";
    std::ofstream(minute) << "frames 1 61\nquit\n";
  }
};

// A played save whose pantry holds 250 of the first product.
void PlaySave(const fs::path& dir, const fs::path& data, const Scripts& s) {
  const ShellRun r = Shell(dir, "", "script " + Quoted(s.play) + " --seed 1 --data-dir " + Quoted(data));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string product = testing_support::ReadFile(data / "product_0.json");
  const std::string zero = "\"prod_count\": 0.0";
  ASSERT_NE(product.find(zero), std::string::npos) << product;
  product.replace(product.find(zero), zero.size(), "\"prod_count\": 250.0");
  std::ofstream(data / "product_0.json", std::ios::trunc) << product;
}

// What a start finds: the money and the first product's file, as the game reads them.
std::string Look(const fs::path& dir, const fs::path& data, const Scripts& s) {
  const ShellRun r = Shell(dir, "", "script " + Quoted(s.look) + " --seed 1 --data-dir " + Quoted(data));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

// Every file and folder below `root` whose name says it was set aside.
std::vector<std::string> SetAsides(const fs::path& root) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec))
    if (it->path().filename().string().find(".corrupt") != std::string::npos)
      found.push_back(it->path().string());
  return found;
}

std::vector<std::string> Backups(const fs::path& data) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data / "backups", ec))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every file below `root` (the lock aside, which holds nothing) with its content.
std::map<std::string, std::string> Contents(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().filename() != "tapkitchen.lock")
      files[fs::relative(e.path(), root).string()] = testing_support::ReadFile(e.path());
  return files;
}

// The names whose content differs between two listings, or that only one of them has.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  std::vector<std::string> names;
  for (const auto& [name, content] : before)
    if (auto it = after.find(name); it == after.end() || it->second != content) names.push_back(name);
  for (const auto& [name, content] : after)
    if (!before.count(name)) names.push_back(name);
  return names;
}

std::size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST(SaveLeftInPlace, ADataDirectoryBehindASymbolicLinkIsTheSave) {
  struct Case {
    const char* name;
    // Where the save really is, and how the start reaches it (the link made by `link`).
    const char* real;
    const char* link_target;
    const char* link;
    const char* prefix;  // the start's environment, DIR standing for the test's folder
    const char* data_dir;
  };
  const Case cases[] = {
      {"--data-dir is a link", "real/save", "real/save", "L", "", "DIR/L"},
      {"HOME is a link", "realhome/.local/share/tapkitchen", "realhome", "home",
       "env -u XDG_DATA_HOME HOME=DIR/home", ""},
      {"~/.local/share is a link", "shared/tapkitchen", "shared", "home/.local/share",
       "env -u XDG_DATA_HOME HOME=DIR/home", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir temp;
    const fs::path dir = temp.path();
    const Scripts s(dir);
    const fs::path real = dir / c.real;
    PlaySave(dir, real, s);
    fs::create_directories((dir / c.link).parent_path());
    fs::create_symlink(dir / c.link_target, dir / c.link);
    auto expand = [&](std::string text) {
      for (std::size_t at; (at = text.find("DIR")) != std::string::npos;)
        text.replace(at, 3, dir.string());
      return text;
    };
    const std::string data_arg = *c.data_dir ? " --data-dir " + Quoted(expand(c.data_dir)) : "";
    const ShellRun r = Shell(dir, expand(c.prefix), "script " + Quoted(s.look) + " --seed 1" + data_arg);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "float 31337") << r.out;
    EXPECT_NE(r.out.find("\"prod_count\": 250.0"), std::string::npos) << r.out;
    EXPECT_EQ(SetAsides(dir), std::vector<std::string>{});
    // And a change made through the link is in the real folder.
    const ShellRun played = Shell(dir, expand(c.prefix), "script " + Quoted(s.play) + " --seed 1" + data_arg);
    EXPECT_EQ(played.exit_code, 0) << played.err;
    // The quit's backups go into the real folder: the first start's, and one after a minute of
    // play through the link (the look's and the change's quits, within a minute of play of the
    // first, repeat it and write none).
    EXPECT_EQ(Backups(real).size(), 1u);
    const ShellRun longer = Shell(dir, expand(c.prefix), "script " + Quoted(s.minute) + " --seed 1" + data_arg);
    EXPECT_EQ(longer.exit_code, 0) << longer.err;
    EXPECT_EQ(Backups(real).size(), 2u);
  }
}

// A folder `total` bytes long (absolute, no trailing slash) below `base`, made of long names.
fs::path FolderOfLength(const fs::path& base, std::size_t total) {
  std::string path = base.string();
  while (path.size() < total) {
    const std::size_t left = total - path.size() - 1;  // the slash
    // Never leave a single byte for the last name after a slash.
    std::size_t name = std::min<std::size_t>(left, 200);
    if (left > 200 && left - name < 2) name -= 2;
    path += "/" + std::string(name, 'a');
  }
  return path;
}

TEST(SaveLeftInPlace, ALongPathWorksUpToSQLitesLimitAndPastItIsOneLineWithNothingMoved) {
  testing_support::TempDir temp;
  const fs::path dir = temp.path();
  const Scripts s(dir);
  // SQLite opens a store whose path with its journal's name ("-journal") fits in 512 bytes: a
  // store path of 504 bytes, a data directory of 490 ("/prefs.sqlite3" is 14).
  const fs::path longest = FolderOfLength(dir / "w", 490);
  ASSERT_EQ(longest.string().size(), 490u);
  PlaySave(dir, longest, s);
  const std::string look = Look(dir, longest, s);
  EXPECT_EQ(look.substr(0, look.find('\n')), "float 31337") << look;
  EXPECT_NE(look.find("\"prod_count\": 250.0"), std::string::npos) << look;

  // Past it, a save put there by hand (moved from the folder above) stays as it is.
  for (std::size_t length : {491u, 600u, 4000u}) {
    SCOPED_TRACE(length);
    const fs::path data = FolderOfLength(dir / "r", length);
    fs::create_directories(data.parent_path());
    fs::copy(longest, data, fs::copy_options::recursive);
    const std::map<std::string, std::string> before = Contents(data);
    const ShellRun r = Shell(dir, "", "script " + Quoted(s.look) + " --seed 1 --data-dir " + Quoted(data));
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(Lines(r.err), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("tapkitchen: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("is " + std::to_string(length + 14) + " bytes long"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("504 bytes"), std::string::npos) << r.err;
    EXPECT_EQ(Changed(before, Contents(data)), std::vector<std::string>{});
    fs::remove_all(dir / "r");
  }
}

TEST(SaveLeftInPlace, AFullDiskAtStartMovesNothingAndTheSaveIsWholeOnceThereIsRoom) {
  testing_support::SmallDisk disk(1 << 20);
  if (!disk.ok()) GTEST_SKIP() << disk.reason();
  testing_support::TempDir temp;
  const fs::path dir = temp.path();
  const Scripts s(dir);
  const fs::path data = disk.path() / "data";
  PlaySave(dir, data, s);
  const std::vector<std::string> backups = Backups(data);
  ASSERT_EQ(backups.size(), 1u);
  disk.Fill();
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    const ShellRun r = Shell(dir, "", "script " + Quoted(s.play) + " --seed 1 --data-dir " + Quoted(data));
    // Either refused in one line, or played with the warning; never a new game.
    if (r.exit_code == 2) {
      EXPECT_EQ(Lines(r.err), 1u) << r.err;
      EXPECT_NE(r.err.find("prefs.sqlite3"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.exit_code, 0) << r.err;
    }
    EXPECT_EQ(SetAsides(disk.path()), std::vector<std::string>{});
  }
  disk.Free();
  const std::string look = Look(dir, data, s);
  EXPECT_EQ(look.substr(0, look.find('\n')), "float 31337") << look;
  EXPECT_NE(look.find("\"prod_count\": 250.0"), std::string::npos) << look;
  EXPECT_EQ(SetAsides(disk.path()), std::vector<std::string>{});
  const std::vector<std::string> now = Backups(data);
  EXPECT_TRUE(std::includes(now.begin(), now.end(), backups.begin(), backups.end()));
}

TEST(SaveLeftInPlace, TooFewFileHandlesMoveNothingAndThePantryStays) {
#ifdef TK_SANITIZED
  // The sanitizers' runtime opens pipes of its own to read memory for its checks; with a handle
  // or two left it reports faults that are not there.
  GTEST_SKIP() << "the sanitizers need file handles of their own";
#endif
  for (int handles : {8, 6}) {
    SCOPED_TRACE(handles);
    testing_support::TempDir temp;
    const fs::path dir = temp.path();
    const Scripts s(dir);
    const fs::path data = dir / "data";
    PlaySave(dir, data, s);
    const ShellRun r = Shell(dir, "prlimit --nofile=" + std::to_string(handles),
                        "script " + Quoted(s.look) + " --seed 1 --data-dir " + Quoted(data));
    if (r.exit_code == 2) {
      EXPECT_EQ(Lines(r.err), 1u) << r.err;
      EXPECT_NE(r.err.find("Too many open files"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "float 31337") << r.out;
    }
    EXPECT_EQ(SetAsides(dir), std::vector<std::string>{});
    const std::string look = Look(dir, data, s);
    EXPECT_EQ(look.substr(0, look.find('\n')), "float 31337") << look;
    EXPECT_NE(look.find("\"prod_count\": 250.0"), std::string::npos) << look;
  }
}

TEST(SaveLeftInPlace, AStoreOfANewerGameIsRefusedNamingTheVersionsAndKept) {
  // Bytes 18 and 19 of the header: the versions SQLite needs to write and to read the file.
  struct Case {
    unsigned char write, read;
    const char* named;
  };
  for (const Case& c : {Case{3, 2, "3/2"}, Case{3, 3, "3/3"}, Case{2, 4, "2/4"}}) {
    SCOPED_TRACE(c.named);
    testing_support::TempDir temp;
    const fs::path dir = temp.path();
    const Scripts s(dir);
    const fs::path data = dir / "data";
    PlaySave(dir, data, s);
    std::string store = testing_support::ReadFile(data / "prefs.sqlite3");
    ASSERT_GT(store.size(), 20u);
    store[18] = static_cast<char>(c.write);
    store[19] = static_cast<char>(c.read);
    std::ofstream(data / "prefs.sqlite3", std::ios::trunc | std::ios::binary) << store;
    for (const char* mode : {"script", "save export", "headless"}) {
      SCOPED_TRACE(mode);
      std::string args = std::string(mode) == "script" ? "script " + Quoted(s.play)
                         : std::string(mode) == "headless"
                             ? "--headless 0.1"
                             : "save export " + Quoted(dir / "out.tksave");
      const ShellRun r = Shell(dir, "", "--data-dir " + Quoted(data) + " " + args);
      EXPECT_EQ(r.exit_code, 2);
      EXPECT_EQ(Lines(r.err), 1u) << r.err;
      EXPECT_NE(r.err.find("prefs.sqlite3"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(std::string("versions ") + c.named), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("newer"), std::string::npos) << r.err;
      EXPECT_EQ(testing_support::ReadFile(data / "prefs.sqlite3"), store);
      EXPECT_EQ(SetAsides(dir), std::vector<std::string>{});
    }
  }
}

TEST(SaveLeftInPlace, EveryRefusedStoreIsOneLineAtEachStart) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& data, const fs::path& dir);
    const char* says;
  };
  const Case cases[] = {
      {"the store is a symbolic link",
       [](const fs::path& data, const fs::path& dir) {
         std::ofstream(dir / "elsewhere") << "not the game's";
         fs::remove(data / "prefs.sqlite3");
         fs::create_symlink(dir / "elsewhere", data / "prefs.sqlite3");
       },
       "is a symbolic link"},
      {"its write-ahead log is a symbolic link",
       [](const fs::path& data, const fs::path& dir) {
         std::ofstream(dir / "elsewhere") << "not the game's";
         fs::remove(data / "prefs.sqlite3-wal");
         fs::create_symlink(dir / "elsewhere", data / "prefs.sqlite3-wal");
       },
       "is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir temp;
    const fs::path dir = temp.path();
    const Scripts s(dir);
    const fs::path data = dir / "data";
    PlaySave(dir, data, s);
    c.make(data, dir);
    for (const std::string& args : {std::string("--headless 0.1"), "script " + Quoted(s.play)}) {
      SCOPED_TRACE(args);
      const ShellRun r = Shell(dir, "", "--data-dir " + Quoted(data) + " " + args);
      EXPECT_EQ(r.exit_code, 2);
      EXPECT_EQ(Lines(r.err), 1u) << r.err;
      EXPECT_EQ(r.err.rfind("tapkitchen: ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(SetAsides(dir), std::vector<std::string>{});
  }
}

}  // namespace
