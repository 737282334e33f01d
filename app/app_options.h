// AppOptions: what the tapkitchen command line asks for, parsed once in main and handed to the
// mode that runs (window, screenshot, headless, script).
//
//   tapkitchen [OPTIONS]                 play in a window (or --screenshot / --headless)
//   tapkitchen [OPTIONS] script FILE     run an automation script ("-" = standard input)
//   tapkitchen [OPTIONS] save backups|restore ID|export FILE|import FILE   the save's backups
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/debug_log.h"

namespace app {

inline constexpr const char* kDefaultAdGameId = "1234567";
inline constexpr const char* kAdGameIdEnv = "TAPKITCHEN_AD_GAME_ID";

struct AppOptions {
  enum Mode { Play, Script, Save, Help, Version };
  Mode mode = Play;

  // --data-dir; empty: the default location (DataDirectory::DefaultRoot()).
  std::filesystem::path data_dir;
  // --seed; a random seed from std::random_device when not given.
  uint64_t seed = 0;
  bool seed_given = false;
  bool dev = false;        // --dev: developer tools
  bool no_ads = false;     // --no-ads: DisabledAdService
  // --ad-game-id, else $TAPKITCHEN_AD_GAME_ID, else kDefaultAdGameId; always seven digits.
  std::string ad_game_id = kDefaultAdGameId;
  // --log-level: debug, info, warn, error, off.
  std::string log_level = "warn";
  platform::LogLevel log_level_value = platform::LogLevel::Warn;

  // --screenshot FILE: render offscreen after `frames` frames (and `script_for_screenshot`).
  std::optional<std::filesystem::path> screenshot;
  int frames = 2;
  std::optional<std::filesystem::path> script_for_screenshot;

  // --quit-after-frames N: the window closes itself after N frames (timings, window tests);
  // 0 runs until the player closes it.
  int quit_after_frames = 0;

  // --headless SECONDS: play without a window for that much game time at 60 fps, then quit.
  bool headless = false;
  double headless_seconds = 0;

  // The `script FILE` subcommand; "-" reads standard input.
  std::string script_file;

  // The `save ...` subcommands: "backups", "restore" (save_argument: the backup's number),
  // "export" and "import" (save_argument: the file).
  std::string save_action;
  std::string save_argument;

  // For Help and Version: the text to print on stdout.
  std::string message;
};

struct ParseOutcome {
  // Set when the command line is good (including --help and --version).
  std::optional<AppOptions> options;
  // Otherwise: the one-line reason, and the exit code (2).
  std::string error;
  int exit_code = 0;
};

// Parses the arguments after the program name. `env_ad_game_id` is $TAPKITCHEN_AD_GAME_ID (or
// nullptr), used when --ad-game-id is not given.
ParseOutcome ParseAppOptions(const std::vector<std::string>& args,
                             const char* env_ad_game_id = nullptr);
// The same from main's argc/argv and the real environment.
ParseOutcome ParseAppOptions(int argc, const char* const* argv);

// Seven decimal digits, nothing else.
bool IsValidAdGameId(const std::string& id);
// "debug", "info", "warn", "error", "off" (lower case).
std::optional<platform::LogLevel> ParseLogLevel(const std::string& text);

}  // namespace app
