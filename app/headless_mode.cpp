#include "app/headless_mode.h"

#include <iostream>
#include <string>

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
  // At --log-level info: the moment the play ended and the quit (pause, saves to disk) begins,
  // which bench/report.py reads to time the start apart from the quit.
  session->log().Log("headless: played " + std::to_string(session->engine().frame_count()) +
                     " frames; quitting");
  session->Quit();
  return 0;
}

}  // namespace app
