// Offscreen drawing for screenshots and tests: the software renderer on a plain surface, so no
// display and no video subsystem are needed.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>

#include "platform/sdl/scene_painter.h"
#include "platform/sdl/sdl_backend.h"

namespace platform::sdl {

std::optional<Pixels> RenderOffscreen(const Scene& scene, const OffscreenOptions& options,
                                      std::string* error) {
  auto fail = [&](const std::string& what) -> std::optional<Pixels> {
    if (error) *error = what + ": " + SDL_GetError();
    return std::nullopt;
  };
  float scale = std::isfinite(options.scale) && options.scale > 0 ? options.scale : 1;
  int w = static_cast<int>(std::lround(kCanvasWidth * scale));
  int h = static_cast<int>(std::lround(kCanvasHeight * scale));
  if (w < 1 || h < 1 || w > 8192 || h > 8192) {
    if (error) *error = "picture size out of range";
    return std::nullopt;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!surface) return fail("cannot make a picture surface");
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    SDL_FreeSurface(surface);
    return fail("cannot make the software renderer");
  }
  {
    ScenePainter painter(renderer);
    painter.Draw(scene, w, h, options.overlay ? &*options.overlay : nullptr);
    SDL_RenderPresent(renderer);
  }
  SDL_DestroyRenderer(renderer);

  Pixels out;
  out.width = w;
  out.height = h;
  out.scale = static_cast<float>(w) / kCanvasWidth;
  out.data.resize(static_cast<std::size_t>(w) * h);
  // ABGR8888 is R, G, B, A in memory order on a little-endian machine; copy row by row (pitch).
  SDL_LockSurface(surface);
  for (int y = 0; y < h; ++y) {
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch;
    for (int x = 0; x < w; ++x) {
      Uint32 px;
      std::memcpy(&px, row + 4 * x, 4);
      Pixels::Rgba& o = out.data[static_cast<std::size_t>(y) * w + x];
      SDL_GetRGBA(px, surface->format, &o.r, &o.g, &o.b, &o.a);
    }
  }
  SDL_UnlockSurface(surface);
  SDL_FreeSurface(surface);
  return out;
}

bool WritePng(const Pixels& pixels, const std::string& path, std::string* error) {
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.data.size() != static_cast<std::size_t>(pixels.width) * pixels.height) {
    if (error) *error = "empty picture";
    return false;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, pixels.width, pixels.height, 32,
                                                        SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    if (error) *error = std::string("cannot make a picture surface: ") + SDL_GetError();
    return false;
  }
  SDL_LockSurface(surface);
  for (int y = 0; y < pixels.height; ++y)
    std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch,
                &pixels.data[static_cast<std::size_t>(y) * pixels.width], 4 * static_cast<std::size_t>(pixels.width));
  SDL_UnlockSurface(surface);
  bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  if (!ok && error) *error = "cannot write " + path + ": " + IMG_GetError();
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace platform::sdl
