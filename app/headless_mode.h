// The game without a window: --headless SECONDS plays that much game time at 60 frames a
// second on the real save, then quits as a player would (benchmarks, smoke tests).
#pragma once

#include "app/app_options.h"

namespace app {

// Returns the process exit code: 0, or 2 when the data directory cannot be used.
int RunHeadless(const AppOptions& options);

}  // namespace app
