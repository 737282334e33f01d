/*
 * Turns a scene into a command list and passes it to the page's script, which also measures text
 * for the painter. Each Draw clears the list, lets the painter refill it and tells the gate that
 * the scene is drawn, before the script runs the commands.
 */
#include "platform/web/canvas_backend.h"

#include <emscripten.h>

// The page's drawing script (site/tapkitchen-canvas.js) implements these on the canvas.
EM_JS(double, tk_js_text_width, (const char* text, int len, int bold, int px), {
  return tkCanvas.textWidth(UTF8ToString(text, len), bold, px);
});
EM_JS(double, tk_js_line_height, (int bold, int px), { return tkCanvas.lineHeight(bold, px); });
// The shift turns a byte address into a float index. Both subarrays are views of the program's
// memory, not copies, so they are good only until the list changes.
EM_JS(void, tk_js_run, (const float* ops, int count, const char* strings, int len), {
  tkCanvas.run(HEAPF32.subarray(ops >> 2, (ops >> 2) + count), HEAPU8.subarray(strings, strings + len));
});

namespace platform::web {

float CanvasMetrics::TextWidth(std::string_view text, bool bold, int px) {
  if (text.empty()) return 0;
  return static_cast<float>(tk_js_text_width(text.data(), static_cast<int>(text.size()), bold, px));
}

float CanvasMetrics::LineHeight(bool bold, int px) {
  return static_cast<float>(tk_js_line_height(bold, px));
}

bool CanvasMetrics::PictureSize(std::string_view, float& w, float& h) {
  // The browser's emoji are square.
  w = h = 1;
  return true;
}

int CanvasBackend::Draw(const Scene& scene, int w, int h) {
  // Compared before the stored size is overwritten; that size starts at 0 by 0, so the first real
  // canvas is painted whole.
  bool whole = gate_.forced() || w != w_ || h != h_;
  w_ = w;
  h_ = h;
  list_.Clear();
  const auto& regions = painter_.Draw(scene, w, h, list_, !whole);
  gate_.Drawn(scene);
  if (!list_.empty())
    tk_js_run(list_.ops().data(), static_cast<int>(list_.ops().size()), list_.strings().data(),
              static_cast<int>(list_.strings().size()));
  return static_cast<int>(regions.size());
}

}  // namespace platform::web
