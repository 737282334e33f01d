// The browser backend's drawing: the painter's primitives go into a command list, and the page's
// script carries out a whole frame on the canvas's 2D context in one call (site/tapkitchen-canvas.js,
// tkCanvas). Text is measured with the canvas's own sans-serif; pictures are the browser's
// colour emoji. Only built for the browser (emscripten).
#pragma once

#include <string_view>
#include <vector>

#include "platform/paint/command_list.h"
#include "platform/paint/paint_sink.h"
#include "platform/paint/redraw_gate.h"
#include "platform/paint/scene_painter.h"

namespace platform {
class Scene;
}

namespace platform::web {

// Measures with the canvas (through the page's script, cached there and here by the painter).
class CanvasMetrics final : public paint::PaintMetrics {
 public:
  bool HasText() const override { return true; }
  float TextWidth(std::string_view text, bool bold, int px) override;
  float LineHeight(bool bold, int px) override;
  bool PictureSize(std::string_view utf8, float& w, float& h) override;
};

class CanvasBackend {
 public:
  // A phone's screen has any shape: the scene's own backgrounds fill what the canvas leaves.
  CanvasBackend() : painter_(metrics_) { painter_.SetEdges({}, true); }
  // Whether a frame must be drawn (the scene changed, or the canvas was resized).
  bool NeedsDraw(const Scene& scene) const { return gate_.Changed(scene); }
  // Draws into the canvas of `w` x `h` device pixels: incrementally unless it was resized.
  // Returns the number of regions painted.
  int Draw(const Scene& scene, int w, int h);
  void Resized() { gate_.Force(); }
  // The screen's safe area (device pixels at each edge), which the canvas keeps clear of.
  void SetSafeArea(paint::Insets safe) {
    if (safe == painter_.safe_area()) return;
    painter_.SetEdges(safe, true);
    gate_.Force();
  }
  paint::Insets safe_area() const { return painter_.safe_area(); }
  const std::vector<paint::TextFit>& squeezed() const { return painter_.squeezed(); }

 private:
  CanvasMetrics metrics_;
  paint::ScenePainter painter_;
  paint::CommandList list_;
  paint::RedrawGate gate_;
  int w_ = 0, h_ = 0;
};

}  // namespace platform::web
