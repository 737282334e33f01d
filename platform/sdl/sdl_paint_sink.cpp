#include "platform/sdl/sdl_paint_sink.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paint/emoji_name.h"

namespace platform::sdl {

namespace {

constexpr SDL_Color kWhite{255, 255, 255, 255};
// More distinct textures than this and the ones the last frame did not use are dropped.
constexpr std::size_t kLineCacheLimit = 800;
constexpr std::size_t kEmojiCacheLimit = 200;
// The scaled pictures' pixels kept past the frame that drew them. The product's hit pulse draws
// its picture at a new size in most frames of the pulse (a dozen or more sizes between 92 % and
// all of it), and the cooks keep breaking products, so without a bound on the bytes the window
// held every size of every product it had shown (5 MB and more); this keeps the sizes of about
// one pulse, least recently drawn out first.
constexpr std::size_t kScaledBytesLimit = std::size_t{2} << 20;
constexpr std::size_t kRoundedCacheLimit = 300;
// Rounded rectangles above this many bytes are drawn in pieces from a smaller one of the same
// radius and colour: its corners, and tiles of its inside, which is one colour throughout. A
// panel's pixels then cost a tile's, not the panel's (a full-width panel held 0.7 MB, and bars
// whose width changes made a new one at each width).
constexpr long long kWholeRoundedBytes = 16 * 1024;
constexpr int kRoundedTileW = 128, kRoundedTileH = 64;  // the smaller one's inside, at most
constexpr int kEmojiFontSize = 109;
// The text fonts' pages are let go after the first frame (which reads the tables only opening
// needs, and the glyphs of every text on the screen) and then every this many frames; what the
// next lines need is read again from the page cache, a few faults' worth.
constexpr uint64_t kFontPagesFrames = 60;
// Decoded pictures kept (68 kB each): enough for the product's pulse, its drops and the bursts
// drawn at new sizes in the same frames, whose decoding again would cost more than drawing.
constexpr std::size_t kDecodedPictures = 6;

SDL_Rect ToSdl(const paint::PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

// A rectangle in float pixels snapped to whole pixels (its edges rounded).
SDL_Rect Snap(const Rect& r) {
  // Edges are rounded, not the width, so rectangles that share an edge still meet. With x = 10.4
  // and w = 5.3 the edges are 10 and 16, giving 6 pixels, where rounding the width alone would
  // give 5.
  int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
  int x1 = static_cast<int>(std::lround(r.x + r.w)), y1 = static_cast<int>(std::lround(r.y + r.h));
  return {x0, y0, x1 - x0, y1 - y0};
}

// The first code point of a UTF-8 string.
Uint32 FirstCodePoint(std::string_view utf8) {
  auto b = reinterpret_cast<const unsigned char*>(utf8.data());
  if (utf8.empty()) return 0;
  // Each length is checked before the continuation bytes are read, so a string cut short is not
  // read past its end. For the three bytes E2 98 95 the next branch gives 0x2000 + 0x600 + 0x15 =
  // 0x2615.
  if (b[0] >= 0xF0 && utf8.size() >= 4)
    return ((b[0] & 0x07u) << 18) | ((b[1] & 0x3Fu) << 12) | ((b[2] & 0x3Fu) << 6) | (b[3] & 0x3Fu);
  if (b[0] >= 0xE0 && utf8.size() >= 3)
    return ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
  if (b[0] >= 0xC0 && utf8.size() >= 2) return ((b[0] & 0x1Fu) << 6) | (b[1] & 0x3Fu);
  return b[0];
}

}  // namespace

MappedFont::MappedFont(const char* path) : path_(path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  // A mapping of length zero fails, so an empty file is left unmapped. The mapping stays valid
  // after the descriptor is closed.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      data_ = p;
      size_ = static_cast<std::size_t>(st.st_size);
    }
  }
  ::close(fd);
}

void MappedFont::Release() const {
  if (data_) ::madvise(data_, size_, MADV_DONTNEED);
}

MappedFont::~MappedFont() {
  if (data_) ::munmap(data_, size_);
}

// Faces of every size read from the one mapping, so this object must outlive each font opened from
// it.
TTF_Font* MappedFont::Open(int px) const {
  if (!data_) return TTF_OpenFont(path_, px);  // not mappable: let SDL_ttf read it (or fail)
  // The 1 hands the stream to SDL_ttf, which closes it together with the font; the mapped bytes
  // themselves stay ours.
  return TTF_OpenFontRW(SDL_RWFromConstMem(data_, static_cast<int>(size_)), 1, px);
}

TtfLibrary::TtfLibrary() {
  ok_ = TTF_Init() == 0;
  if (!ok_) std::fprintf(stderr, "tapkitchen: the font library failed: %s\n", TTF_GetError());
}

TtfLibrary::~TtfLibrary() {
  // TTF_Init and TTF_Quit are counted in pairs, so a failed start must not be matched by a quit.
  if (ok_) TTF_Quit();
}

SdlPaintSink::SdlPaintSink(SDL_Renderer* renderer) : renderer_(renderer) {
  if (!ttf_.ok()) return;
  // Opening one size tests whether the font is there at all; the face stays cached for later use.
  sans_ok_ = Font(false, 20) != nullptr;
  if (!sans_ok_) std::fprintf(stderr, "tapkitchen: no text font at %s: texts are not drawn\n", kSansPath);
  emoji_font_ = emoji_file_.Open(kEmojiFontSize);
  if (!emoji_font_)
    std::fprintf(stderr, "tapkitchen: no emoji font at %s: pictures are drawn as letter tiles\n",
                 kEmojiPath);
}

SdlPaintSink::~SdlPaintSink() {
  DropTextures();
  for (Decoded& d : decoded_) SDL_FreeSurface(d.surface);
  for (Face* face : {&regular_, &bold_})
    if (face->font) TTF_CloseFont(face->font);
  if (emoji_font_) TTF_CloseFont(emoji_font_);
}

void SdlPaintSink::DropTextures() {
  auto drop = [](auto& cache) {
    for (auto& [key, t] : cache) {
      if (t.texture) SDL_DestroyTexture(t.texture);
      if (t.surface) SDL_FreeSurface(t.surface);
    }
    cache.clear();
  };
  drop(lines_);
  drop(scaled_);
  drop(rounded_);
}

void SdlPaintSink::Attach(SDL_Renderer* renderer) {
  if (renderer == renderer_) return;
  // Prepared surfaces wait for the new renderer; textures of the old one go.
  auto keep_surfaces = [](auto& cache) {
    // The whole entry goes with its texture, so the next request builds it again. A texture
    // belongs to the renderer that made it, so call Attach while the old renderer still exists.
    for (auto it = cache.begin(); it != cache.end();) {
      if (it->second.texture) {
        SDL_DestroyTexture(it->second.texture);
        it = cache.erase(it);
      } else {
        ++it;
      }
    }
  };
  if (renderer_) {
    keep_surfaces(lines_);
    keep_surfaces(scaled_);
    keep_surfaces(rounded_);
  }
  renderer_ = renderer;
}

const SdlPaintSink::Texture* SdlPaintSink::Keep(Texture& t, SDL_Surface* surface) {
  if (surface) {
    t.w = surface->w;
    t.h = surface->h;
    t.surface = surface;
    if (!renderer_) prepared_pending_ = true;
  }
  return Ready(t);
}

void SdlPaintSink::DropUndrawnPrepared() {
  if (!prepared_pending_) return;
  prepared_pending_ = false;
  auto drop = [](auto& cache) {
    std::erase_if(cache, [](auto& entry) {
      const Texture& t = entry.second;
      if (t.texture || !t.surface) return false;
      SDL_FreeSurface(t.surface);
      return true;
    });
  };
  drop(lines_);
  drop(scaled_);
  drop(rounded_);
}

// Turns a waiting surface into a texture on first use with a renderer, then frees it; w and h stay
// in the entry because the surface is gone. Returns nullptr while there is no renderer, even
// though the surface is stored.
const SdlPaintSink::Texture* SdlPaintSink::Ready(Texture& t) {
  if (!t.texture && t.surface && renderer_) {
    t.texture = SDL_CreateTextureFromSurface(renderer_, t.surface);
    if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(t.surface);
    t.surface = nullptr;
  }
  return t.texture ? &t : nullptr;
}

TTF_Font* SdlPaintSink::Font(bool bold, int px) {
  if (!ttf_.ok()) return nullptr;
  px = std::clamp(px, 4, 400);
  if (bold && bold_missing_) bold = false;
  Face& face = bold ? bold_ : regular_;
  if (!face.font) {
    face.font = (bold ? sans_bold_ : sans_).Open(px);
    if (!face.font) {
      if (!bold) return nullptr;
      bold_missing_ = true;  // the regular face stands in for the bold one
      return Font(false, px);
    }
    TTF_SetFontHinting(face.font, TTF_HINTING_LIGHT);
    face.px = px;
  } else if (face.px != px) {
    face.px = TTF_SetFontSize(face.font, px) == 0 ? px : 0;
    if (!face.px) return nullptr;
  }
  return face.font;
}

float SdlPaintSink::TextWidth(std::string_view text, bool bold, int px) {
  TTF_Font* font = Font(bold, px);
  if (!font || text.empty()) return 0;
  int w = 0, h = 0;
  // SDL_ttf needs a terminating zero, which a string_view does not promise, hence the copy.
  if (TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h) != 0) return 0;
  return static_cast<float>(w);
}

float SdlPaintSink::LineHeight(bool bold, int px) {
  TTF_Font* font = Font(bold, px);
  // Without a font the pixel size serves as the height, so layout still gets a usable number.
  return font ? static_cast<float>(TTF_FontHeight(font)) : static_cast<float>(px);
}

bool SdlPaintSink::PictureSize(std::string_view utf8, float& w, float& h) {
  auto it = emoji_sizes_.find(utf8);
  if (it == emoji_sizes_.end()) {
    EmojiSurface(utf8);
    it = emoji_sizes_.find(utf8);
  }
  if (it == emoji_sizes_.end() || it->second.w <= 0) return false;
  w = static_cast<float>(it->second.w);
  h = static_cast<float>(it->second.h);
  return true;
}

void SdlPaintSink::BeginRegion(const paint::PixelRect& region, paint::Rgba8 background) {
  if (!renderer_) return;
  // Must run before region_ and clip_ are overwritten, since it paints with the old values.
  FillPendingBackground();  // an empty region before this one
  region_ = clip_ = ToSdl(region);
  background_ = background;
  background_pending_ = true;
  SDL_RenderSetClipRect(renderer_, &clip_);
}

// Anything that may leave part of the region unpainted calls this first. It leaves the renderer in
// blend mode, which translucent fills depend on.
void SdlPaintSink::FillPendingBackground() {
  if (!background_pending_) return;
  background_pending_ = false;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  // Clip may have narrowed the clip since the region began, but the background has to reach the
  // whole region; the narrower clip is put back afterwards.
  if (!SDL_RectEquals(&clip_, &region_)) SDL_RenderSetClipRect(renderer_, &region_);
  SDL_SetRenderDrawColor(renderer_, background_.r, background_.g, background_.b, 255);
  SDL_RenderFillRect(renderer_, &region_);
  if (!SDL_RectEquals(&clip_, &region_)) SDL_RenderSetClipRect(renderer_, &clip_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlPaintSink::Clip(const paint::PixelRect& clip) {
  if (!renderer_) return;
  clip_ = ToSdl(clip);
  SDL_RenderSetClipRect(renderer_, &clip_);
}

void SdlPaintSink::Fill(const Rect& rect, paint::Rgba8 c, float radius) {
  if (background_pending_ && renderer_) {
    // The whole pixels the software renderer fills for this rectangle (it truncates).
    const int x = static_cast<int>(rect.x), y = static_cast<int>(rect.y);
    const int w = static_cast<int>(rect.w), h = static_cast<int>(rect.h);
    const bool covers = c.a == 255 && radius < 1 && SDL_RectEquals(&clip_, &region_) &&
                        x <= region_.x && y <= region_.y && x + w >= region_.x + region_.w &&
                        y + h >= region_.y + region_.h;
    if (covers) background_pending_ = false;
    else FillPendingBackground();
  }
  if (radius >= 1) {
    SDL_Rect at = Snap(rect);
    if (at.w <= 0 || at.h <= 0) return;
    if (RoundedInPieces(at, radius, c)) return;
    const Texture* t = Rounded(at.w, at.h, radius, c);
    if (!renderer_) return;
    if (t) {
      SDL_RenderCopy(renderer_, t->texture, nullptr, &at);
      return;
    }
  }
  if (!renderer_) return;
  SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
  // Opaque fills need no blending (much cheaper for the software renderer).
  bool opaque = c.a == 255;
  if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderFillRectF(renderer_, &r);
  if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

bool SdlPaintSink::RoundedInPieces(const SDL_Rect& at, float radius, paint::Rgba8 c) {
  // Only the corners' squares hold pixels the arc covers in part; a shape whose corners leave
  // no inside between them is drawn whole. There the corners' radius is the one asked for (not
  // cut to half the side), and so is the smaller shape's: its corners are the same pixels.
  const int k = static_cast<int>(std::ceil(std::lround(radius * 4) / 4.0f));
  const int inside_w = at.w - 2 * k, inside_h = at.h - 2 * k;
  if (inside_w < 1 || inside_h < 1 || 4LL * at.w * at.h <= kWholeRoundedBytes) return false;
  const int tw = std::min(inside_w, kRoundedTileW), th = std::min(inside_h, kRoundedTileH);
  const int pw = 2 * k + tw, ph = 2 * k + th;
  const Texture* t = Rounded(pw, ph, radius, c);
  if (!renderer_) return true;  // prepared
  if (!t) return false;
  auto copy = [&](const SDL_Rect& src, const SDL_Rect& dst) {
    if (SDL_HasIntersection(&dst, &clip_)) SDL_RenderCopy(renderer_, t->texture, &src, &dst);
  };
  // Copies of `src` (one colour) over x0..x1, y0..y1, each 1:1.
  auto tile = [&](const SDL_Rect& src, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; y += src.h)
      for (int x = x0; x < x1; x += src.w) {
        const int cw = std::min(src.w, x1 - x), ch = std::min(src.h, y1 - y);
        copy({src.x, src.y, cw, ch}, {x, y, cw, ch});
      }
  };
  const int x0 = at.x, y0 = at.y, x1 = at.x + at.w, y1 = at.y + at.h;
  copy({0, 0, k, k}, {x0, y0, k, k});
  copy({pw - k, 0, k, k}, {x1 - k, y0, k, k});
  copy({0, ph - k, k, k}, {x0, y1 - k, k, k});
  copy({pw - k, ph - k, k, k}, {x1 - k, y1 - k, k, k});
  tile({k, 0, tw, k}, x0 + k, y0, x1 - k, y0 + k);        // between the top corners
  tile({k, ph - k, tw, k}, x0 + k, y1 - k, x1 - k, y1);   // between the bottom ones
  tile({0, k, pw, th}, x0, y0 + k, x1, y1 - k);           // the rows between
  return true;
}

const SdlPaintSink::Texture* SdlPaintSink::Rounded(int w, int h, float radius, paint::Rgba8 c) {
  // Radii are keyed in quarter pixels so that tiny differences share a texture: 7.9 and 8.1 both
  // become 32, drawn as radius 8.
  int quarter_px = static_cast<int>(std::lround(radius * 4));
  // The colour is part of the key because it is baked into the pixels, unlike text, which is
  // rendered white and tinted when copied.
  RoundedKey key{w, h, quarter_px, (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a};
  auto it = rounded_.find(key);
  if (it == rounded_.end()) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) {
      // Coverage of each pixel by the shape, from its centre's distance to the corner's arc.
      const float r = std::min({quarter_px / 4.0f, w / 2.0f, h / 2.0f});
      SDL_LockSurface(s);
      for (int y = 0; y < h; ++y) {
        // The pitch is in bytes and may exceed w * 4, so the row is found by byte offset.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        float py = y + 0.5f;
        // How far the pixel's centre lies beyond the centre line of the corner arcs; zero in the
        // middle band, where the edges are straight.
        float dy = py < r ? r - py : (py > h - r ? py - (h - r) : 0);
        for (int x = 0; x < w; ++x) {
          float px = x + 0.5f;
          float dx = px < r ? r - px : (px > w - r ? px - (w - r) : 0);
          float cover = 1;
          // The half pixel softens the edge: a centre exactly on the arc gets half cover. With r =
          // 8, pixel 2,2 has dx = dy = 5.5, distance 7.78 and cover 0.72, so an opaque colour gets
          // alpha 184; pixel 0,0 clamps to 0.
          if (dx > 0 && dy > 0) cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
          auto a = static_cast<uint32_t>(std::lround(cover * c.a));
          // The colour is not multiplied by alpha, as SDL's blend mode expects.
          row[x] = (a << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
        }
      }
      SDL_UnlockSurface(s);
    }
    it = rounded_.emplace(key, Texture{}).first;
    it->second.last_used = frame_;
    return Keep(it->second, s);
  }
  it->second.last_used = frame_;
  return Ready(it->second);
}

void SdlPaintSink::Copy(const Texture& t, const SDL_FRect& dst, paint::Rgba8 c) {
  // The tint stays on a texture until changed, so it is set for every copy; the same cached line
  // may be drawn in several colours. It multiplies, so white text takes exactly the colour c.
  SDL_SetTextureColorMod(t.texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t.texture, c.a);
  SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
}

const SdlPaintSink::Texture* SdlPaintSink::LineTexture(std::string_view text, bool bold, int px) {
  auto it = lines_.find(std::tuple(text, bold, px));
  if (it == lines_.end()) {
    LineKey key{std::string(text), bold, px};
    SDL_Surface* s = nullptr;
    if (TTF_Font* font = Font(bold, px)) s = TTF_RenderUTF8_Blended(font, std::get<0>(key).c_str(), kWhite);
    it = lines_.emplace(std::move(key), Texture{}).first;
    it->second.last_used = frame_;
    return Keep(it->second, s);
  }
  it->second.last_used = frame_;
  return Ready(it->second);
}

void SdlPaintSink::Text(std::string_view text, bool bold, int px, float x, float y, paint::Rgba8 c) {
  const Texture* t = LineTexture(text, bold, px);
  // Glyphs leave gaps, so text cannot stand in for the background.
  if (renderer_) FillPendingBackground();
  if (t && renderer_)
    Copy(*t, {x, y, static_cast<float>(t->w), static_cast<float>(t->h)}, c);
}

SDL_Surface* SdlPaintSink::RenderEmoji(const std::string& utf8) {
  SDL_Surface* glyph = TTF_RenderUTF8_Blended(emoji_font_, utf8.c_str(), kWhite);
  // Setting the size it already has empties the font's glyph cache and changes nothing else.
  TTF_SetFontSize(emoji_font_, kEmojiFontSize);
  emoji_pages_read_ = true;
  return glyph;
}

SDL_Surface* SdlPaintSink::EmojiSurface(std::string_view utf8) {
  for (Decoded& d : decoded_)
    if (d.name == utf8) {
      d.last_used = ++decode_uses_;
      return d.surface;
    }
  auto known = emoji_sizes_.find(utf8);
  if (known != emoji_sizes_.end() && known->second.w <= 0) return nullptr;
  SDL_Surface* out = nullptr;
  std::string s(utf8);
  // The first code point must be in the font, or the picture falls back to a letter tile.
  if (emoji_font_ && TTF_GlyphIsProvided32(emoji_font_, FirstCodePoint(utf8)))
    if (SDL_Surface* glyph = RenderEmoji(s)) {
      out = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(glyph);
    }
  emoji_sizes_[s] = out ? PictureExtent{out->w, out->h} : PictureExtent{};
  if (out) {
    if (decoded_.size() >= kDecodedPictures) {
      auto oldest = std::min_element(decoded_.begin(), decoded_.end(),
                                     [](auto& a, auto& b) { return a.last_used < b.last_used; });
      SDL_FreeSurface(oldest->surface);
      decoded_.erase(oldest);
    }
    decoded_.push_back({std::move(s), out, ++decode_uses_});
  }
  return out;
}

namespace {

// The part of `s` (ARGB8888) inside the box around its pixels that are not wholly transparent,
// as a new surface, with that box's place in `s`; `s` itself when nothing is left out, nullptr
// when every pixel is transparent. The caller frees `s` unless it is returned.
SDL_Surface* CropTransparentMargins(SDL_Surface* s, int& ox, int& oy) {
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (row[x] >> 24) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = y;
      }
  }
  ox = oy = 0;
  if (x1 < 0) return nullptr;
  if (x0 == 0 && y0 == 0 && x1 == s->w - 1 && y1 == s->h - 1) return s;
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return s;
  for (int y = 0; y < h; ++y)
    std::memcpy(static_cast<uint8_t*>(out->pixels) + y * out->pitch,
                static_cast<const uint8_t*>(s->pixels) + (y0 + y) * s->pitch + x0 * 4,
                std::size_t(w) * 4);
  ox = x0;
  oy = y0;
  return out;
}

}  // namespace

const SdlPaintSink::Texture* SdlPaintSink::ScaledEmoji(std::string_view utf8, int w, int h) {
  auto it = scaled_.find(std::tuple(utf8, w, h));
  if (it == scaled_.end()) {
    ScaledKey key{std::string(utf8), w, h};
    SDL_Surface* s = nullptr;
    int ox = 0, oy = 0;
    if (SDL_Surface* source = EmojiSurface(utf8))
      if ((s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888))) {
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        if (SDL_SoftStretchLinear(source, nullptr, s, nullptr) != 0) {
          SDL_FreeSurface(s);
          s = nullptr;
        } else if (SDL_Surface* kept = CropTransparentMargins(s, ox, oy); kept != s) {
          // A quarter of a picture's box is wholly transparent on average; blending those
          // pixels changes nothing, so they are neither kept nor copied.
          SDL_FreeSurface(s);
          s = kept;
        }
      }
    it = scaled_.emplace(std::move(key), Texture{}).first;
    it->second.last_used = frame_;
    it->second.x = ox;
    it->second.y = oy;
    return Keep(it->second, s);
  }
  it->second.last_used = frame_;
  return Ready(it->second);
}

void SdlPaintSink::Picture(std::string_view utf8, const Rect& dst, paint::Rgba8 c) {
  SDL_Rect at = Snap(dst);
  if (at.w <= 0 || at.h <= 0 || at.w > 4096 || at.h > 4096) return;
  const Texture* t = ScaledEmoji(utf8, at.w, at.h);
  if (renderer_) FillPendingBackground();
  if (t && renderer_)
    Copy(*t, {float(at.x + t->x), float(at.y + t->y), float(t->w), float(t->h)}, c);
}

void SdlPaintSink::TrimScaledToBytes() {
  // A few dozen entries at most: counting and scanning them costs less than keeping a tally
  // through every path that drops textures.
  std::size_t bytes = 0;
  for (const auto& [key, t] : scaled_) bytes += std::size_t(t.w) * std::size_t(t.h) * 4;
  while (bytes > kScaledBytesLimit) {
    auto oldest = scaled_.end();
    for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
      if (it->second.last_used < frame_ &&
          (oldest == scaled_.end() || it->second.last_used < oldest->second.last_used))
        oldest = it;
    if (oldest == scaled_.end()) return;  // all of it is this frame's
    bytes -= std::size_t(oldest->second.w) * std::size_t(oldest->second.h) * 4;
    if (oldest->second.texture) SDL_DestroyTexture(oldest->second.texture);
    if (oldest->second.surface) SDL_FreeSurface(oldest->second.surface);
    scaled_.erase(oldest);
  }
}

SDL_Surface* SdlPaintSink::PictureSurface(const std::string& picture) {
  std::string utf8 = paint::EmojiUtf8(picture);
  if (utf8.empty() || !emoji_font_) return nullptr;
  return RenderEmoji(utf8);
}

void SdlPaintSink::EndFrame() {
  if (renderer_) {
    FillPendingBackground();
    SDL_RenderSetClipRect(renderer_, nullptr);
    DropUndrawnPrepared();
  }
  auto trim = [this](auto& cache, std::size_t limit) {
    if (cache.size() <= limit) return;
    for (auto it = cache.begin(); it != cache.end();) {
      if (it->second.last_used < frame_) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        if (it->second.surface) SDL_FreeSurface(it->second.surface);
        it = cache.erase(it);
      } else {
        ++it;
      }
    }
  };
  trim(lines_, kLineCacheLimit);
  trim(scaled_, kEmojiCacheLimit);
  TrimScaledToBytes();
  trim(rounded_, kRoundedCacheLimit);
  // A decoding reads a few kB of PNG somewhere in the 10 MB file, and each fault maps the 64 kB
  // around it: a dozen pictures kept most of a MiB of the file resident. Let go once a frame, so
  // the pictures a frame decodes read the font's tables in again only once.
  if (emoji_pages_read_) {
    emoji_file_.Release();
    emoji_pages_read_ = false;
  }
  if (frame_ % kFontPagesFrames == 1) {
    sans_.Release();
    sans_bold_.Release();
  }
  ++frame_;
}

}  // namespace platform::sdl
