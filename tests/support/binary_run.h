// Runs the real tapkitchen binary as a player's shell would: its exit code and what it wrote on
// stderr, with chosen variables taken out of the environment (HOME, XDG_DATA_HOME, ...).
// Header-only: TK_BINARY is defined by the test executable that includes it.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/game_harness.h"

extern char** environ;

namespace testing_support {

struct Outcome {
  int exit_code = -1;
  std::string err;
};

// Runs tapkitchen with `args`, the environment without the variables named in `drop`.
inline Outcome RunGame(std::vector<std::string> args, const std::vector<std::string>& drop,
                       const std::filesystem::path& err_file) {
  std::vector<char*> argv = {const_cast<char*>(TK_BINARY)};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) {
    bool keep = true;
    for (const std::string& d : drop)
      if (std::string_view(*e).rfind(d + "=", 0) == 0) keep = false;
    if (keep) env.push_back(*e);
  }
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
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
  o.err = ReadFile(err_file);
  return o;
}

}  // namespace testing_support
