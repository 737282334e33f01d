// The commit that --version names: the built binary against git's own answer, and the build step
// that writes it (cmake/write_build_commit.cmake) outside a checkout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/game_harness.h"

namespace {

using testing_support::TempDir;

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a shell command, its standard output into a string; -1 when it did not exit.
int RunShell(const std::string& cmd, const std::filesystem::path& out_file, std::string* out) {
  int status = std::system((cmd + " >\"" + out_file.string() + "\" 2>/dev/null").c_str());
  *out = Slurp(out_file);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BuildVersion, TheBinaryNamesTheCommitItWasBuiltFrom) {
  TempDir dir;
  std::string version, head;
  ASSERT_EQ(RunShell(std::string("\"") + TK_BINARY + "\" --version", dir.path() / "v.txt", &version), 0);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(version, m, std::regex(R"(tapkitchen (\S+) \((\S+)\)\n)"))) << version;
  EXPECT_EQ(m[1].str(), TK_VERSION);
  const std::string commit = m[2].str();
  if (RunShell("git -C \"" TK_SOURCE_DIR "\" rev-parse --short=12 HEAD", dir.path() / "h.txt", &head) != 0)
    GTEST_SKIP() << "the sources are not a git checkout; the binary says " << commit;
  head.erase(head.find_last_not_of("\n") + 1);
  ASSERT_EQ(head.size(), 12u) << head;
  // "-modified" follows when the checkout had changes at build time.
  EXPECT_TRUE(commit == head || commit == head + "-modified") << commit << " vs HEAD " << head;
}

TEST(BuildVersion, OutsideACheckoutTheCommitComesFromTheEnvironmentOrIsUnknown) {
  struct Case {
    const char* env;  // TK_COMMIT, nullptr: unset
    const char* commit;
  };
  const Case cases[] = {
      {nullptr, "unknown"},
      {"", "unknown"},
      {"0a1b2c3d4e5f", "0a1b2c3d4e5f"},
      {"v0.1.0-3-g0a1b2c3", "v0.1.0-3-g0a1b2c3"},
      // Anything that could break out of the generated C string is refused.
      {"a\\\"; system(\\\"x", "unknown"},
      {"two words", "unknown"},
  };
  for (const Case& c : cases) {
    TempDir dir;  // a source tree that is no git checkout
    const auto out = dir.path() / "build_commit.h";
    std::string env = c.env ? std::string("TK_COMMIT=\"") + c.env + "\" " : "env -u TK_COMMIT ";
    std::string cmd = env + "\"" TK_CMAKE "\" -DSOURCE_DIR=\"" + dir.path().string() + "\" -DOUT=\"" +
                      out.string() + "\" -P \"" TK_SOURCE_DIR "/cmake/write_build_commit.cmake\"";
    std::string ignored;
    ASSERT_EQ(RunShell(cmd, dir.path() / "log.txt", &ignored), 0) << cmd;
    EXPECT_NE(Slurp(out).find(std::string("#define TK_COMMIT \"") + c.commit + "\"\n"), std::string::npos)
        << (c.env ? c.env : "(unset)") << ": " << Slurp(out);
  }
}

}  // namespace
