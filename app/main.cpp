// tapkitchen: parses the command line and hands it to the mode that runs (see README.md).
#include <iostream>

#include "app/app_options.h"
#include "app/headless_mode.h"
#include "app/save_command.h"
#include "app/script_runner.h"
#include "app/simulate_command.h"

#ifdef TK_WINDOW_MODULE
#include <dlfcn.h>

#include <filesystem>

#include "platform/time/start_marks.h"

namespace {

// The window and --screenshot live in a module beside the executable (app/window_module.cpp),
// loaded only here, so that the other modes do not load SDL and its libraries at start.
int RunWindowModule(const app::AppOptions& options) {
  platform::MarkStart("main");
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path dir = ec ? std::filesystem::path() : exe.parent_path();
  std::filesystem::path module = dir / TK_WINDOW_MODULE;
#ifdef TK_WINDOW_MODULE_DIR
  // Installed, the module lives in a library folder of its own, found relative to the executable
  // (/usr/games/tapkitchen: /usr/lib/tapkitchen/); the build tree keeps it beside the executable.
  if (!std::filesystem::exists(module, ec)) module = dir / TK_WINDOW_MODULE_DIR / TK_WINDOW_MODULE;
#endif
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::cerr << "tapkitchen: cannot load the window (" << dlerror() << ")\n";
    return 2;
  }
  platform::MarkStart("module loaded");
  using Entry = int (*)(const app::AppOptions*);
  auto entry = reinterpret_cast<Entry>(dlsym(handle, "tapkitchen_window_main"));
  if (!entry) {
    std::cerr << "tapkitchen: " << module.string() << " is not the window module\n";
    return 2;
  }
  return entry(&options);
}

}  // namespace
#endif

int main(int argc, char** argv) {
  // `simulate` has options of its own (app/simulate_command.h).
  if (argc > 1 && std::string_view(argv[1]) == "simulate")
    return app::RunSimulateCommand({argv + 2, argv + argc}, std::cout, std::cerr);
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
    case app::AppOptions::Save:
      return app::RunSaveCommand(options, std::cout, std::cerr);
    case app::AppOptions::Play:
      break;
  }
  if (options.headless) return app::RunHeadless(options);
#ifdef TK_WINDOW_MODULE
  return RunWindowModule(options);
#else
  std::cerr << "tapkitchen: this build has no window (configured with -DTK_BUILD_SDL=OFF); "
               "use --headless SECONDS or script FILE\n";
  return 2;
#endif
}
