// tapkitchen: parses the command line and hands it to the mode that runs (see README.md).
#include <iostream>

#include "app/app_options.h"
#include "app/headless_mode.h"
#include "app/script_runner.h"

#if defined(TK_HAVE_SDL) && __has_include("app/window_mode.h")
#include "app/window_mode.h"
#define TK_HAVE_WINDOW 1
#endif

int main(int argc, char** argv) {
  app::ParseOutcome parsed = app::ParseAppOptions(argc, argv);
  if (!parsed.options) {
    std::cerr << parsed.error << "\n";
    return parsed.exit_code;
  }
  const app::AppOptions& options = *parsed.options;
  switch (options.mode) {
    case app::AppOptions::Help:
    case app::AppOptions::Version:
      std::cout << options.message;
      return 0;
    case app::AppOptions::Script:
      return app::RunScriptFile(options);
    case app::AppOptions::Play:
      break;
  }
  if (options.headless) return app::RunHeadless(options);
#ifdef TK_HAVE_WINDOW
  if (options.screenshot) return app::RunScreenshot(options);
  return app::RunWindowed(options);
#else
  std::cerr << "tapkitchen: this build has no window (configured with -DTK_BUILD_SDL=OFF); "
               "use --headless SECONDS or script FILE\n";
  return 2;
#endif
}
