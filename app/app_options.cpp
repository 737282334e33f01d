/*
 * Turns the command line into an AppOptions, or into a one-line refusal. CLI11 writes some options
 * straight into the AppOptions and leaves the others as raw text in a CommandLine; the checks then
 * run in a fixed order: values, run options, subcommands. Each step returns an outcome only when
 * parsing ends there, so the first problem found is the one reported. The subcommand checks read
 * `screenshot` and `headless`, which the run-option checks fill in, so those must come first. Help
 * and version return before the checks, so a malformed environment variable does not block them.
 */
#include "app/app_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <random>

#include "app/build_version.h"
#include "platform/text/number_format.h"

namespace app {

namespace {

// CLI11 messages may span lines; the command line reports one.
std::string OneLine(std::string text) {
  // Line breaks become spaces first, so the trim also takes what a final newline left: "a\nb\n"
  // ends as "a b".
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Leaves `options` unset, which is how a caller tells a refusal from a good command line.
ParseOutcome Refuse(std::string why) {
  ParseOutcome out;
  out.error = "tapkitchen: " + OneLine(std::move(why)) + " (try --help)";
  out.exit_code = 2;
  return out;
}

// Joins two draws into 64 bits. The cast comes before the shift because shifting a 32-bit value by
// 32 is undefined; the XOR then fills the low half, which the shift left at zero.
uint64_t RandomSeed() {
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

}  // namespace

// Compares with '0' and '9' directly, so the locale plays no part: "123456" fails on its length, "
// 123456" on its space.
bool IsValidAdGameId(const std::string& id) {
  return id.size() == 7 &&
         std::all_of(id.begin(), id.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// The match is exact: "Debug" or an empty text gives nullopt, which CheckValues turns into a
// refusal.
std::optional<platform::LogLevel> ParseLogLevel(const std::string& text) {
  if (text == "debug") return platform::LogLevel::Debug;
  if (text == "info") return platform::LogLevel::Info;
  if (text == "warn") return platform::LogLevel::Warn;
  if (text == "error") return platform::LogLevel::Error;
  if (text == "off") return platform::LogLevel::Off;
  return std::nullopt;
}

namespace {

// The command line as CLI11 reads it: the options whose texts are checked after parsing, and the
// subcommands.
struct CommandLine {
  // CLI11 keeps references to the fields below and to the AppOptions and writes through them while
  // parsing, so both objects must stay in place from AddOptions until the parse is over.
  CLI::App cli{"Tap Kitchen: an idle cooking game.", "tapkitchen"};
  bool version = false;
  // Kept as text so that the checks after the parse can quote a bad value in their own message and
  // tell an empty value from an option not given.
  std::string data_dir, seed, ad_game_id, log_level, screenshot, script_for_shot;
  double headless_seconds = 0;
  CLI::App* script = nullptr;
  CLI::App* save = nullptr;
};

// Must run before AddSubcommands: a CLI11 subcommand copies the fallthrough setting and the help
// flag from its parent at the moment it is created.
void AddOptions(CommandLine& line, AppOptions& o) {
  CLI::App& cli = line.cli;
  cli.fallthrough();  // options may also follow the `script FILE` subcommand
  cli.set_help_flag("-h,--help", "Print this help and exit");
  // Starts from the default, so CheckValues can check the text whether or not the option was
  // given.
  line.log_level = o.log_level;
  cli.add_flag("--version", line.version, "Print the version and exit");
  cli.add_option("--data-dir", line.data_dir,
                 "Keep the save in DIR (default: $XDG_DATA_HOME/tapkitchen, else "
                 "~/.local/share/tapkitchen)")
      ->type_name("DIR");
  cli.add_option("--seed", line.seed, "Seed of the game's random numbers (default: random)")
      ->type_name("N");
  cli.add_flag("--dev", o.dev, "Show the developer tools");
  cli.add_flag("--no-ads", o.no_ads, "No ad service: every ad request fails at once");
  cli.add_option("--ad-game-id", line.ad_game_id,
                 "The ad service's game identifier, seven digits (default: $TAPKITCHEN_AD_GAME_ID, "
                 "else 1234567)")
      ->type_name("ID");
  cli.add_option("--log-level", line.log_level, "Debug lines on stderr: debug, info, warn, error, off")
      ->type_name("LEVEL");
  cli.add_option("--screenshot", line.screenshot, "Render offscreen, write a PNG to FILE and exit")
      ->type_name("FILE");
  // CLI11 converts this one itself and refuses a text that is no integer; the range is left to
  // CheckRunOptions.
  cli.add_option("--frames", o.frames,
                 "With --screenshot: frames to run before the picture (default 2)")
      ->type_name("N");
  cli.add_option("--script", line.script_for_shot, "With --screenshot: run this automation script first")
      ->type_name("FILE");
  cli.add_option("--quit-after-frames", o.quit_after_frames,
                 "With the window: close it after N frames, as if the player had (timings)")
      ->type_name("N");
  cli.add_option("--headless", line.headless_seconds,
                 "Play without a window for SECONDS of game time at 60 fps, then quit")
      ->type_name("SECONDS");
}

void AddSubcommands(CommandLine& line, AppOptions& o) {
  line.script = line.cli.add_subcommand("script", "Run an automation script (see docs/automation.md)");
  line.script->add_option("FILE", o.script_file, "The script; - reads standard input")->required();

  auto* save = line.cli.add_subcommand("save", "The save's backups, export and import (see README.md)");
  line.save = save;
  // Exactly one action per command line, which is why restore, export and import can share
  // `save_argument`.
  save->require_subcommand(1);
  save->add_subcommand("backups", "List the backups: number, time, cooking level, money, points");
  auto* restore = save->add_subcommand("restore", "Put backup ID back (the current save is backed up first)");
  restore->add_option("ID", o.save_argument, "The backup's number, as listed")->required();
  auto* save_export = save->add_subcommand("export", "Write the whole save into FILE");
  save_export->add_option("FILE", o.save_argument, "The file to write")->required();
  auto* save_import = save->add_subcommand("import", "Check FILE whole, then make it the save (the current one is backed up first)");
  save_import->add_option("FILE", o.save_argument, "A file written by save export")->required();
}

// CLI11's parse: an outcome when it ends here (help, a parse error), nothing to go on.
std::optional<ParseOutcome> ParseWords(CommandLine& line, AppOptions& o,
                                       const std::vector<std::string>& args) {
  // CLI11's vector overload takes the words from the back, so the list goes in reversed; in its
  // given order, `script FILE` would be read as FILE first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    // The handlers go from special to general: the help and missing-argument exceptions derive
    // from ParseError, whose handler would take them all if it stood first.
    line.cli.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    o.mode = AppOptions::Help;
    o.message = line.cli.help();
    return ParseOutcome{o, {}, 0};
  } catch (const CLI::CallForAllHelp&) {
    o.mode = AppOptions::Help;
    o.message = line.cli.help("", CLI::AppFormatMode::All);
    return ParseOutcome{o, {}, 0};
  } catch (const CLI::RequiredError& e) {
    // Only `save` (its action or argument) and `script` (its FILE) require anything, so a missing
    // item outside `save` must be the script's FILE.
    if (line.save->parsed())
      return Refuse("save: " + std::string(e.what()) +
                    " (tapkitchen save backups | restore ID | export FILE | import FILE)");
    return Refuse("script: FILE is missing (tapkitchen script FILE, - for standard input)");
  } catch (const CLI::ParseError& e) {
    return Refuse(e.what());
  }
  return std::nullopt;
}

// The values every mode reads: data directory, seed, ad game id, log level.
std::optional<ParseOutcome> CheckValues(const CommandLine& line, AppOptions& o,
                                        const char* env_ad_game_id) {
  const CLI::App& cli = line.cli;
  // An empty text means either not given or given as empty. The first leaves `data_dir` empty,
  // which stands for the default location; the second is refused.
  if (!line.data_dir.empty()) o.data_dir = line.data_dir;
  else if (cli.count("--data-dir") > 0) return Refuse("--data-dir: the directory name is empty");

  if (cli.count("--seed") > 0) {
    if (!platform::ParseUint64(line.seed, o.seed))
      return Refuse("--seed: '" + line.seed + "' is not a whole number from 0 to 18446744073709551615");
    o.seed_given = true;
  } else {
    o.seed = RandomSeed();
  }

  // The option wins, and the environment is then not even checked. A variable set to the empty
  // string counts as not set and leaves the default.
  if (cli.count("--ad-game-id") > 0) {
    if (!IsValidAdGameId(line.ad_game_id))
      return Refuse("--ad-game-id: '" + line.ad_game_id + "' is not seven decimal digits");
    o.ad_game_id = line.ad_game_id;
  } else if (env_ad_game_id != nullptr && *env_ad_game_id != '\0') {
    if (!IsValidAdGameId(env_ad_game_id))
      return Refuse(std::string(kAdGameIdEnv) + ": '" + env_ad_game_id +
                    "' is not seven decimal digits");
    o.ad_game_id = env_ad_game_id;
  }

  auto level = ParseLogLevel(line.log_level);
  if (!level)
    return Refuse("--log-level: '" + line.log_level + "' is not one of debug, info, warn, error, off");
  o.log_level = line.log_level;
  o.log_level_value = *level;
  return std::nullopt;
}

// The options that choose how the game runs (--screenshot, --headless, the window's) and their
// companions.
std::optional<ParseOutcome> CheckRunOptions(const CommandLine& line, AppOptions& o) {
  const CLI::App& cli = line.cli;
  const bool shot = cli.count("--screenshot") > 0;
  if (cli.count("--frames") > 0) {
    if (!shot) return Refuse("--frames needs --screenshot");
    if (o.frames < 0 || o.frames > 1000000)
      return Refuse("--frames: " + std::to_string(o.frames) + " is not from 0 to 1000000");
  }
  if (cli.count("--script") > 0 && !shot) return Refuse("--script needs --screenshot");
  if (cli.count("--quit-after-frames") > 0) {
    if (shot || cli.count("--headless") > 0)
      return Refuse("--quit-after-frames is for the window, not --screenshot or --headless");
    // Starts at 1 because 0 in this field means that the window runs until the player closes it.
    if (o.quit_after_frames < 1 || o.quit_after_frames > 100000000)
      return Refuse("--quit-after-frames: " + std::to_string(o.quit_after_frames) +
                    " is not from 1 to 100000000");
  }
  if (cli.count("--headless") > 0 && shot) return Refuse("--headless and --screenshot exclude each other");
  if (shot) {
    if (line.screenshot.empty()) return Refuse("--screenshot: the file name is empty");
    o.screenshot = line.screenshot;
  }
  if (cli.count("--script") > 0) {
    if (line.script_for_shot.empty()) return Refuse("--script: the file name is empty");
    o.script_for_screenshot = line.script_for_shot;
  }
  if (cli.count("--headless") > 0) {
    const double seconds = line.headless_seconds;
    // NaN compares false with both bounds, so isfinite has to catch it. 0 seconds is accepted,
    // which is why `headless` is a flag of its own.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1.0e7)
      return Refuse("--headless: SECONDS must be from 0 to 10000000");
    o.headless = true;
    o.headless_seconds = seconds;
  }
  return std::nullopt;
}

// The `save` and `script` subcommands, which run on their own.
std::optional<ParseOutcome> CheckSubcommands(const CommandLine& line, AppOptions& o) {
  if (line.save->parsed()) {
    if (o.screenshot || o.headless || line.script->parsed())
      return Refuse("save: runs on its own, without --screenshot, --headless or script");
    // get_subcommands() lists what was parsed, here the single action: `save restore 3` gives
    // `save_action` "restore" and `save_argument` "3".
    for (const auto* sub : line.save->get_subcommands())
      if (sub->parsed()) o.save_action = sub->get_name();
    // `backups` takes no argument, so it alone may pass with an empty one.
    if (o.save_action != "backups" && o.save_argument.empty())
      return Refuse("save " + o.save_action + ": the argument is empty");
    o.mode = AppOptions::Save;
  }
  if (line.script->parsed()) {
    if (o.screenshot) return Refuse("script: use --screenshot FILE --script FILE to picture a script");
    if (o.headless) return Refuse("script: --headless does not apply to a script");
    if (o.script_file.empty()) return Refuse("script: the file name is empty");
    o.mode = AppOptions::Script;
  }
  return std::nullopt;
}

}  // namespace

ParseOutcome ParseAppOptions(const std::vector<std::string>& args, const char* env_ad_game_id) {
  AppOptions o;
  CommandLine line;
  AddOptions(line, o);
  AddSubcommands(line, o);
  if (auto done = ParseWords(line, o, args)) return *done;

  // Tested after the parse, so an unknown option next to --version is still refused.
  if (line.version) {
    o.mode = AppOptions::Version;
    o.message = "tapkitchen " + VersionText() + "\n";
    return ParseOutcome{o, {}, 0};
  }
  if (auto refused = CheckValues(line, o, env_ad_game_id)) return *refused;
  if (auto refused = CheckRunOptions(line, o)) return *refused;
  if (auto refused = CheckSubcommands(line, o)) return *refused;
  return ParseOutcome{o, {}, 0};
}

// Skips argv[0], the program name; with no further words the list is empty and the mode stays
// Play.
ParseOutcome ParseAppOptions(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseAppOptions(args, std::getenv(kAdGameIdEnv));
}

}  // namespace app
