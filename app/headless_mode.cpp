#include "app/headless_mode.h"

#include <iostream>

#include "app/game_session.h"

namespace app {

int RunHeadless(const AppOptions& options) {
  std::string error;
  auto session = GameSession::Open(SessionConfig::From(options, /*windowed=*/false), &error);
  if (!session) {
    std::cerr << "tapkitchen: " << error << "\n";
    return 2;
  }
  session->Boot();
  session->RunFor(options.headless_seconds);
  session->Quit();
  return 0;
}

}  // namespace app
