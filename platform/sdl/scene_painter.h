// ScenePainter: the backend-neutral painter (platform/paint) drawing through the desktop's
// primitives on one SDL_Renderer (window or software surface). Internal to platform/sdl.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/paint/scene_painter.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_paint_sink.h"

namespace platform::sdl {

class ScenePainter {
 public:
  // Without a renderer the painter can only Prepare until one is attached.
  explicit ScenePainter(SDL_Renderer* renderer = nullptr) : sink_(renderer), painter_(sink_) {}

  // Draws on `renderer` from now on; what was prepared or drawn for another one is kept as far
  // as it can be (fonts, decoded pictures, prepared surfaces).
  void Attach(SDL_Renderer* renderer) { sink_.Attach(renderer); }

  // Without a renderer: lays the scene out at `out_w` x `out_h` pixels and makes what drawing
  // it there needs (faces at their sizes, lines of text, pictures, rounded panels) as plain
  // surfaces, so that the first Draw after Attach at that size only copies them. Needs no
  // display; the window runs it on its boot thread while SDL connects to the display.
  void Prepare(const Scene& scene, int out_w, int out_h) {
    if (!sink_.attached()) painter_.Draw(scene, out_w, out_h, sink_, false);
  }

  // Draws the scene, letterboxed into `out_w` x `out_h`
  // pixels, and returns the rectangles of the output it painted: everything, or incrementally
  // (the output still holds this painter's last picture) only where the picture changes.
  // Does not present. The rectangles stay valid until the next drawing.
  const std::vector<SDL_Rect>& Draw(const Scene& scene, int out_w, int out_h,
                                    bool incremental = false) {
    painted_.clear();
    for (const paint::PixelRect& r : painter_.Draw(scene, out_w, out_h, sink_, incremental))
      painted_.push_back({r.x, r.y, r.w, r.h});
    return painted_;
  }

  SDL_Surface* PictureSurface(const std::string& picture) { return sink_.PictureSurface(picture); }
  const std::vector<TextFit>& squeezed() const { return painter_.squeezed(); }
  SdlPaintSink& sink() { return sink_; }

 private:
  SdlPaintSink sink_;
  paint::ScenePainter painter_;
  std::vector<SDL_Rect> painted_;
};

}  // namespace platform::sdl
