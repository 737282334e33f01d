// A picture drawn by SDL's software renderer into a surface of its own, for the drawing tests
// and benchmarks. The default format is that of the window's surface on X11 (no alpha channel):
// SDL blends into it on other paths than into a surface with alpha.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace testing_support {

class SoftwareOutput {
 public:
  SoftwareOutput(int w, int h, uint32_t format = SDL_PIXELFORMAT_RGB888)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)),
        renderer(SDL_CreateSoftwareRenderer(surface)) {}
  ~SoftwareOutput() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  SoftwareOutput(const SoftwareOutput&) = delete;
  SoftwareOutput& operator=(const SoftwareOutput&) = delete;

  int w() const { return surface->w; }
  int h() const { return surface->h; }

  // The pixel at (x, y), with what drawing has queued flushed first; channels the format does
  // not have (a missing alpha) read as zero.
  uint32_t At(int x, int y) const {
    SDL_RenderFlush(renderer);
    return Raw(x, y);
  }

  // How many pixels differ from `o`'s; -1 when the sizes differ.
  int DifferentPixels(const SoftwareOutput& o) const {
    if (w() != o.w() || h() != o.h()) return -1;
    SDL_RenderFlush(renderer);
    SDL_RenderFlush(o.renderer);
    int n = 0;
    for (int y = 0; y < h(); ++y)
      for (int x = 0; x < w(); ++x) n += Raw(x, y) != o.Raw(x, y);
    return n;
  }

  SDL_Surface* const surface;
  SDL_Renderer* const renderer;

 private:
  uint32_t Raw(int x, int y) const {
    const SDL_PixelFormat* f = surface->format;
    return static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x] &
           (f->Rmask | f->Gmask | f->Bmask | f->Amask);
  }
};

}  // namespace testing_support
