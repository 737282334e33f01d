// The tapkitchen command line: what each option sets, and that bad usage is refused with one
// line and exit code 2.
#include "app/app_options.h"

#include <gtest/gtest.h>

namespace {

using app::AppOptions;
using app::ParseAppOptions;

// Cuts a command line at spaces. A run of spaces gives no empty word, and there is no quoting, so
// an argument that itself holds a space cannot be written this way.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  std::string word;
  for (char c : line) {
    if (c == ' ') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

TEST(AppOptions, DefaultsPlayInAWindowWithARandomSeed) {
  // Two parses of the same empty command line, because only a second seed can show that the
  // default is not a fixed number.
  auto a = ParseAppOptions({});
  auto b = ParseAppOptions({});
  ASSERT_TRUE(a.options && b.options);
  EXPECT_EQ(a.options->mode, AppOptions::Play);
  EXPECT_FALSE(a.options->seed_given);
  EXPECT_NE(a.options->seed, b.options->seed);  // 2^-64 chance of a false alarm
  EXPECT_TRUE(a.options->data_dir.empty());
  EXPECT_EQ(a.options->ad_game_id, "1234567");
  EXPECT_EQ(a.options->log_level_value, platform::LogLevel::Warn);
  EXPECT_FALSE(a.options->screenshot);
  EXPECT_EQ(a.options->frames, 2);
  EXPECT_FALSE(a.options->headless);
}

TEST(AppOptions, EveryOptionReachesItsField) {
  // The seed is 2^64 - 1, the largest that fits; one more is among the refused cases below.
  // --frames and --script pass here because --screenshot stands beside them: each is refused
  // alone.
  auto r = ParseAppOptions(Split("--data-dir /tmp/x --seed 18446744073709551615 --dev --no-ads "
                                 "--ad-game-id 7654321 --log-level debug --screenshot shot.png "
                                 "--frames 7 --script s.tks"));
  ASSERT_TRUE(r.options) << r.error;
  const AppOptions& o = *r.options;
  EXPECT_EQ(o.data_dir, "/tmp/x");
  EXPECT_EQ(o.seed, 18446744073709551615ull);
  EXPECT_TRUE(o.seed_given);
  EXPECT_TRUE(o.dev);
  EXPECT_TRUE(o.no_ads);
  EXPECT_EQ(o.ad_game_id, "7654321");
  EXPECT_EQ(o.log_level_value, platform::LogLevel::Debug);
  EXPECT_EQ(o.screenshot, std::filesystem::path("shot.png"));
  EXPECT_EQ(o.frames, 7);
  EXPECT_EQ(o.script_for_screenshot, std::filesystem::path("s.tks"));

  // Parsed apart from the line above because --headless and --screenshot exclude each other. Seed
  // 0 is a real choice, so seed_given has to tell it from no seed at all.
  auto h = ParseAppOptions(Split("--headless 2.5 --seed 0"));
  ASSERT_TRUE(h.options) << h.error;
  EXPECT_TRUE(h.options->headless);
  EXPECT_DOUBLE_EQ(h.options->headless_seconds, 2.5);
  EXPECT_EQ(h.options->seed, 0u);
  EXPECT_TRUE(h.options->seed_given);

  // 1 is the smallest count accepted, and it must not switch headless on: the two options are
  // refused together.
  auto w = ParseAppOptions(Split("--quit-after-frames 1"));
  ASSERT_TRUE(w.options) << w.error;
  EXPECT_EQ(w.options->quit_after_frames, 1);
  EXPECT_FALSE(w.options->headless);
}

TEST(AppOptions, ScriptSubcommandTakesOptionsOnEitherSide) {
  // The same options before and after the subcommand must give the same result, so the parser
  // cannot stop at the first word that is not an option.
  for (const char* line : {"script play.tks --data-dir D --seed 1", "--data-dir D --seed 1 script play.tks"}) {
    auto r = ParseAppOptions(Split(line));
    ASSERT_TRUE(r.options) << line << ": " << r.error;
    EXPECT_EQ(r.options->mode, AppOptions::Script);
    EXPECT_EQ(r.options->script_file, "play.tks");
    EXPECT_EQ(r.options->data_dir, "D");
    EXPECT_EQ(r.options->seed, 1u);
  }
  // A lone dash has to come through as the script's name, not be refused as an unknown option.
  auto stdin_script = ParseAppOptions(Split("script -"));
  ASSERT_TRUE(stdin_script.options) << stdin_script.error;
  EXPECT_EQ(stdin_script.options->script_file, "-");
}

TEST(AppOptions, HelpAndVersionCarryTheirText) {
  auto help = ParseAppOptions({"--help"});
  ASSERT_TRUE(help.options);
  EXPECT_EQ(help.options->mode, AppOptions::Help);
  for (const char* opt : {"--data-dir", "--seed", "--dev", "--no-ads", "--ad-game-id", "--log-level",
                          "--screenshot", "--frames", "--script", "--headless", "script"})
    EXPECT_NE(help.options->message.find(opt), std::string::npos) << opt;

  auto version = ParseAppOptions({"--version"});
  ASSERT_TRUE(version.options);
  EXPECT_EQ(version.options->mode, AppOptions::Version);
  // The version, then the commit in brackets (tests/app/build_version_test.cpp checks which).
  const std::string& line = version.options->message;
  // rfind with start position 0 can match only at the very beginning, which makes this a prefix
  // check.
  EXPECT_EQ(line.rfind(std::string("tapkitchen ") + TK_VERSION + " (", 0), 0u) << line;
  EXPECT_TRUE(line.ends_with(")\n")) << line;
}

TEST(AppOptions, AdGameIdComesFromTheEnvironmentUnlessGiven) {
  auto env = ParseAppOptions({}, "1112223");
  ASSERT_TRUE(env.options);
  EXPECT_EQ(env.options->ad_game_id, "1112223");
  // Both sources hold a valid id here, so the result shows which one wins: the flag.
  auto flag = ParseAppOptions({"--ad-game-id", "9990001"}, "1112223");
  ASSERT_TRUE(flag.options);
  EXPECT_EQ(flag.options->ad_game_id, "9990001");
  // A bad value in the environment is refused too, even though the flag is absent.
  auto bad_env = ParseAppOptions({}, "12345678");
  EXPECT_FALSE(bad_env.options);
  // Eight digits are one too many. The message must name the variable, since nothing on the
  // command line would explain the refusal.
  EXPECT_EQ(bad_env.exit_code, 2);
  EXPECT_NE(bad_env.error.find("TAPKITCHEN_AD_GAME_ID"), std::string::npos);
}

TEST(AppOptions, BadUsageIsOneLineAndExitCodeTwo) {
  // Several cases sit right beside valid input. 18446744073709551616 is 2^64, one past the largest
  // seed; 12345a7 and +123456 have the seven characters of a good id but not seven digits; nan and
  // inf are text that common number parsers accept. The later lines pair options that are each
  // valid without the other.
  const char* cases[] = {
      "--bogus",
      "stray",
      "--seed",
      "--seed -1",
      "--seed 1.5",
      "--seed 18446744073709551616",
      "--seed 0x10",
      "--ad-game-id 123456",
      "--ad-game-id 12345678",
      "--ad-game-id 12345a7",
      "--ad-game-id +123456",
      "--log-level loud",
      "--frames 3",
      "--script s.tks",
      "--screenshot a.png --frames -1",
      "--screenshot a.png --frames x",
      "--headless -1",
      "--headless nan",
      "--headless inf",
      "--headless 5 --screenshot a.png",
      "--quit-after-frames 0",
      "--quit-after-frames -3",
      "--quit-after-frames 2 --headless 1",
      "--screenshot a.png --quit-after-frames 2",
      "script",
      "script a.tks --headless 3",
      "script a.tks --screenshot a.png",
  };
  for (const char* line : cases) {
    auto r = ParseAppOptions(Split(line));
    EXPECT_FALSE(r.options) << line;
    EXPECT_EQ(r.exit_code, 2) << line;
    EXPECT_FALSE(r.error.empty()) << line;
    // The error carries no line break of its own, not even at its end, unlike the version text,
    // which ends in one.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << line << ": " << r.error;
  }
}

}  // namespace
