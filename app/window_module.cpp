// The window and --screenshot, built as a module (libtapkitchen_window.so) that tapkitchen loads
// only for them: SDL and the eighty libraries behind it take longer to load than the whole
// headless start, so the headless and script modes do not link them (docs/performance.md).
// The module holds its own copy of the game; the executable only hands over the command line.
#include "app/window_mode.h"

extern "C" __attribute__((visibility("default"))) int tapkitchen_window_main(
    const app::AppOptions* options) {
  return options->screenshot ? app::RunScreenshot(*options) : app::RunWindowed(*options);
}
