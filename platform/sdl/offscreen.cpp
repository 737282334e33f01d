// Offscreen drawing for screenshots and tests: the software renderer on a plain surface, so no
// display and no video subsystem are needed.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sdl/scene_painter.h"
#include "platform/sdl/sdl_backend.h"

namespace platform::sdl {

// Filled in order: surface, renderer on it, painter on that. A step that fails leaves the later
// ones null and sets `error`, so a painter means the whole chain exists.
struct OffscreenCanvas::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<ScenePainter> painter;
  std::string error;
  // Torn down in reverse, since the painter draws through the renderer and the renderer writes
  // into the surface.
  ~Impl() {
    painter.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

OffscreenCanvas::OffscreenCanvas(float scale) : impl_(std::make_unique<Impl>()) {
  // NaN, infinite, zero and negative scales all fall back to 1 rather than fail.
  if (!std::isfinite(scale) || scale <= 0) scale = 1;
  int w = static_cast<int>(std::lround(kCanvasWidth * scale));
  int h = static_cast<int>(std::lround(kCanvasHeight * scale));
  // A tiny scale can round a side to 0, which is refused. At the upper limit the surface takes
  // 8192 x 8192 x 4 bytes, 256 MiB.
  if (w < 1 || h < 1 || w > 8192 || h > 8192) {
    impl_->error = "picture size out of range";
    return;
  }
  impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!impl_->surface) {
    impl_->error = std::string("cannot make a picture surface: ") + SDL_GetError();
    return;
  }
  impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
  if (!impl_->renderer) {
    impl_->error = std::string("cannot make the software renderer: ") + SDL_GetError();
    return;
  }
  impl_->painter = std::make_unique<ScenePainter>(impl_->renderer);
}

// Defined here because unique_ptr can only delete Impl where the type is complete.
OffscreenCanvas::~OffscreenCanvas() = default;

bool OffscreenCanvas::ok() const { return impl_->painter != nullptr; }
const std::string& OffscreenCanvas::error() const { return impl_->error; }

// The surface persists between calls, which is what lets an incremental draw repaint only the
// changes. The rectangles are in surface pixels, not canvas units, and are copied out because the
// painter reuses its own list.
std::vector<Rect> OffscreenCanvas::Draw(const Scene& scene, bool incremental) {
  std::vector<Rect> out;
  if (!ok()) return out;
  for (const SDL_Rect& r :
       impl_->painter->Draw(scene, impl_->surface->w, impl_->surface->h, incremental))
    out.push_back({static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                   static_cast<float>(r.h)});
  // SDL may batch drawing commands and nothing is presented here, so without the flush Read could
  // copy pixels not yet drawn.
  SDL_RenderFlush(impl_->renderer);
  return out;
}

std::vector<TextFit> OffscreenCanvas::SqueezedTexts() const {
  return ok() ? impl_->painter->squeezed() : std::vector<TextFit>{};
}

Pixels OffscreenCanvas::Read() const {
  Pixels out;
  if (!ok()) return out;
  SDL_Surface* surface = impl_->surface;
  out.width = surface->w;
  out.height = surface->h;
  // Taken from the rounded width, so it can differ slightly from the scale asked for.
  out.scale = static_cast<float>(surface->w) / kCanvasWidth;
  out.data.resize(static_cast<std::size_t>(surface->w) * surface->h);
  // RGBA32 is R, G, B, A in memory order: rows copy straight across (minding the pitch).
  SDL_LockSurface(surface);
  // The pitch is a row's length in bytes and may exceed 4 x width, so one copy of the whole block
  // could shear the picture.
  for (int y = 0; y < surface->h; ++y)
    std::memcpy(&out.data[static_cast<std::size_t>(y) * surface->w],
                static_cast<const uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch,
                4 * static_cast<std::size_t>(surface->w));
  SDL_UnlockSurface(surface);
  return out;
}

std::optional<Pixels> RenderOffscreen(const Scene& scene, const OffscreenOptions& options,
                                      std::string* error) {
  OffscreenCanvas canvas(options.scale);
  if (!canvas.ok()) {
    if (error) *error = canvas.error();
    return std::nullopt;
  }
  canvas.Draw(scene, false);
  return canvas.Read();
}

// Truncates to the pixel containing the point: at scale 2, x = 10.4 reads column 20. Points
// outside read the nearest edge. The picture must not be empty, as clamp needs its low bound no
// higher than its high one.
Pixels::Rgba Pixels::AtCanvas(float x, float y) const {
  int px = std::clamp(static_cast<int>(x * scale), 0, width - 1);
  int py = std::clamp(static_cast<int>(y * scale), 0, height - 1);
  return At(px, py);
}

}  // namespace platform::sdl
