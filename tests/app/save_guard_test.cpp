// The process refuses, with exit code 2 and one line, what would cost the player the save: a
// second copy on the same data directory, and a save with no place to go.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/storage/data_directory_lock.h"
#include "support/game_harness.h"

// Starts the real game binary as a child process and checks its exit code and what it writes to
// stderr. RunGame builds the argument and environment arrays, spawns the child, waits for it and
// reads the captured text back from a file. The tests set up the conflict first, either a held
// directory lock or missing environment variables, and afterwards look at the disk for traces of a
// save.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  // Stays -1 when the spawn fails or a signal ends the child, so neither case can pass for an
  // expected 0 or 2.
  int exit_code = -1;
  std::string err;
};

// Runs tapkitchen with `args`, the environment without the variables named in `drop`.
Outcome RunGame(std::vector<std::string> args, const std::vector<std::string>& drop,
            const fs::path& err_file) {
  std::vector<char*> argv = {const_cast<char*>(TK_BINARY)};
  // The array borrows pointers into args, which is this function's own copy and outlives the
  // spawn. The null pushed after the loop ends the list, as posix_spawn requires.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) {
    bool keep = true;
    // The "=" makes the match cover the whole name: HOME drops "HOME=/x" but keeps "HOMEDIR=/x".
    for (const std::string& d : drop)
      if (std::string_view(*e).rfind(d + "=", 0) == 0) keep = false;
    if (keep) env.push_back(*e);
  }
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Truncating matters because one test reuses the same file for several runs; old text would
  // otherwise mix with the new.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  Outcome o;
  pid_t pid = -1;
  if (posix_spawn(&pid, TK_BINARY, &actions, nullptr, argv.data(), env.data()) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) o.exit_code = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(err_file);
  std::stringstream ss;
  ss << in.rdbuf();
  o.err = ss.str();
  return o;
}

TEST(SaveGuard, ASecondCopyOnTheSameDataDirectoryIsRefused) {
  testing_support::TempDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  std::string error;
  // The test process holds the lock while the child tries to start, so the refusal has to work
  // between separate processes.
  auto first = platform::DataDirectoryLock::Acquire(data, &error);  // the running game
  ASSERT_TRUE(first) << error;
  { std::ofstream(dir.path() / "quit.tks") << "quit\n"; }
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--headless", "1", "--data-dir", data.string()},
        std::vector<std::string>{"script", (dir.path() / "quit.tks").string(), "--data-dir",
                                 data.string()}}) {
    SCOPED_TRACE(args[0]);
    const Outcome o = RunGame(args, {}, dir.path() / "err");
    EXPECT_EQ(o.exit_code, 2);
    // Compares the whole text, so any extra line on stderr fails the test.
    EXPECT_EQ(o.err, "tapkitchen: the game is already running on " + data.string() + "\n");
    EXPECT_FALSE(fs::exists(data / "prefs.sqlite3"));  // nothing of the save touched
  }
  first.reset();
  // With the lock released, the same directory must be accepted, so the lock was the only
  // obstacle.
  EXPECT_EQ(RunGame({"--headless", "0.1", "--data-dir", data.string()}, {}, dir.path() / "err").exit_code, 0);
}

TEST(SaveGuard, NoHomeAndNoDataDirectoryIsRefusedNotSavedInTheCurrentDirectory) {
  testing_support::TempDir dir;
  const Outcome o = RunGame({"--headless", "0.1"}, {"HOME", "XDG_DATA_HOME"}, dir.path() / "err");
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_NE(o.err.find("neither HOME nor XDG_DATA_HOME is set"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("--data-dir"), std::string::npos) << o.err;
  // The path is relative because the child inherits this process's working directory, where a save
  // without a home would have landed.
  EXPECT_FALSE(fs::exists(".local/share/tapkitchen"));
}

}  // namespace
