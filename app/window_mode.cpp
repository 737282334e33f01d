#include "app/window_mode.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "app/build_version.h"
#include "app/game_session.h"
#include "app/script_runner.h"
#include "game/data/keys.h"
#include "game/shell/first_language.h"
#include "platform/engine/engine.h"
#include "platform/sdl/sdl_backend.h"

namespace app {

// The window's output in pixels when it last opened (game/data/keys.h): the next start prepares
// its first picture at that size while the display connects (platform/sdl/sdl_backend.h). Not
// progress: a missing or odd value only means the preparing was for another size.
using game::kWindowOutputHeight;
using game::kWindowOutputWidth;

int RunWindowed(const AppOptions& options) {
  std::unique_ptr<GameSession> session;
  platform::sdl::WindowConfig window;
  window.max_frames = static_cast<uint64_t>(options.quit_after_frames);
  window.last_output = [&session]() -> std::optional<std::pair<int, int>> {
    auto& prefs = session->prefs();
    if (prefs.TypeOf(kWindowOutputWidth) != platform::PrefType::Int ||
        prefs.TypeOf(kWindowOutputHeight) != platform::PrefType::Int)
      return std::nullopt;
    return std::pair{prefs.GetInt(kWindowOutputWidth), prefs.GetInt(kWindowOutputHeight)};
  };
  window.output_changed = [&session](int w, int h) {
    session->prefs().SetInt(kWindowOutputWidth, w);
    session->prefs().SetInt(kWindowOutputHeight, h);
  };
  // The save opens and the game boots while the window opens.
  auto boot = [&]() -> platform::Engine* {
    std::string error;
    SessionConfig config = SessionConfig::From(options, /*windowed=*/true);
    config.version = VersionText();
    session = GameSession::Open(std::move(config), &error);
    if (!session) {
      std::cerr << "tapkitchen: " << error << "\n";
      return nullptr;
    }
    // A first start speaks the desktop's language (scripts and screenshots keep the rules' "ru").
    auto env = [](const char* name) { const char* v = std::getenv(name); return v ? v : ""; };
    game::ChooseFirstLanguage(session->prefs(),
                              game::DesktopLocale(env("LC_ALL"), env("LC_MESSAGES"), env("LANG")));
    session->Boot();
    // Its first frame too (no time has passed, and no input can come before the window shows),
    // so that the picture the window prepares while the display connects is the first one shown.
    session->RunFrame(0);
    return &session->engine();
  };
  int code = platform::sdl::RunWindow(boot, window);
  if (session) session->Quit();
  return code;
}

int RunScreenshot(const AppOptions& options) {
  // The window's ad service (unless --no-ads), so a picture shows what the window would: the
  // video button once its ad has loaded, the ad card (on the scene's top layer) while one is up.
  auto session = GameSession::OpenScripted(options, /*windowed=*/true, std::cerr);
  if (!session) return 2;
  if (options.script_for_screenshot) {
    std::ostringstream answers;  // a screenshot prints nothing; the script's errors still do
    int code = RunScriptOn(*session, options.script_for_screenshot->string(), answers, std::cerr);
    if (code != 0) return code;
  }
  for (int i = 0; i < options.frames && session->running(); ++i) session->RunFrame(1.0f / 60);
  if (!session->running() || !session->engine().scene()) {
    std::cerr << "tapkitchen: no scene to picture (the script quit the game)\n";
    return 2;
  }
  std::string error;
  platform::sdl::OffscreenOptions picture;
  auto pixels = platform::sdl::RenderOffscreen(*session->engine().scene(), picture, &error);
  if (!pixels || !platform::sdl::WritePng(*pixels, options.screenshot->string(), &error)) {
    std::cerr << "tapkitchen: screenshot: " << error << "\n";
    return 2;
  }
  session->Quit();
  return 0;
}

}  // namespace app
