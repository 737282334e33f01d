// The desktop modes of tapkitchen (built with SDL): the game in a window, and --screenshot, which
// renders the scene offscreen to a PNG without a display.
#pragma once

#include "app/app_options.h"

namespace app {

// Plays the game on the save in a window until the player closes it. Returns the exit code: 0, or
// 2 when the save cannot be opened or no window can be made (the reason on stderr).
int RunWindowed(const AppOptions& options);

// --screenshot FILE [--frames N] [--script FILE]: boots the game on the save (on a clock that
// moves with the frames, with the window's offline ad service unless --no-ads), runs the script
// (its answers are not printed), then N frames of 1/60 s, and writes the picture of the screen,
// with the ad card when one is up, as a PNG. Prints nothing and returns 0 on success; a
// one-line reason on stderr and 2 on failure.
int RunScreenshot(const AppOptions& options);

}  // namespace app
