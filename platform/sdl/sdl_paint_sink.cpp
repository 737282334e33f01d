#include "platform/sdl/sdl_paint_sink.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/paint/emoji_name.h"

namespace platform::sdl {

namespace {

constexpr SDL_Color kWhite{255, 255, 255, 255};
// More distinct textures than this and the ones the last frame did not use are dropped.
constexpr std::size_t kLineCacheLimit = 800;
constexpr std::size_t kEmojiCacheLimit = 200;
constexpr std::size_t kFontLimit = 64;  // open faces (one per weight and pixel size)
constexpr int kEmojiFontSize = 109;

SDL_Rect ToSdl(const paint::PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

// The first code point of a UTF-8 string.
Uint32 FirstCodePoint(std::string_view utf8) {
  auto b = reinterpret_cast<const unsigned char*>(utf8.data());
  if (utf8.empty()) return 0;
  if (b[0] >= 0xF0 && utf8.size() >= 4)
    return ((b[0] & 0x07u) << 18) | ((b[1] & 0x3Fu) << 12) | ((b[2] & 0x3Fu) << 6) | (b[3] & 0x3Fu);
  if (b[0] >= 0xE0 && utf8.size() >= 3)
    return ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
  if (b[0] >= 0xC0 && utf8.size() >= 2) return ((b[0] & 0x1Fu) << 6) | (b[1] & 0x3Fu);
  return b[0];
}

}  // namespace

TtfLibrary::TtfLibrary() {
  ok_ = TTF_Init() == 0;
  if (!ok_) std::fprintf(stderr, "tapkitchen: the font library failed: %s\n", TTF_GetError());
}

TtfLibrary::~TtfLibrary() {
  if (ok_) TTF_Quit();
}

SdlPaintSink::SdlPaintSink(SDL_Renderer* renderer) : renderer_(renderer) {
  if (!ttf_.ok()) return;
  sans_ok_ = Font(false, 20) != nullptr;
  if (!sans_ok_) std::fprintf(stderr, "tapkitchen: no text font at %s: texts are not drawn\n", kSansPath);
  emoji_font_ = TTF_OpenFont(kEmojiPath, kEmojiFontSize);
  if (!emoji_font_)
    std::fprintf(stderr, "tapkitchen: no emoji font at %s: pictures are drawn as letter tiles\n",
                 kEmojiPath);
}

SdlPaintSink::~SdlPaintSink() {
  for (auto& [key, t] : lines_) SDL_DestroyTexture(t.texture);
  for (auto& [key, t] : emoji_) SDL_DestroyTexture(t.texture);
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  if (emoji_font_) TTF_CloseFont(emoji_font_);
}

TTF_Font* SdlPaintSink::Font(bool bold, int px) {
  if (!ttf_.ok()) return nullptr;
  px = std::clamp(px, 4, 400);
  if (bold && bold_missing_) bold = false;
  auto it = fonts_.find({bold, px});
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(bold ? kSansBoldPath : kSansPath, px);
  if (!f) {
    if (!bold) return nullptr;
    bold_missing_ = true;  // the regular face stands in for the bold one
    return Font(false, px);
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_[{bold, px}] = f;
  return f;
}

float SdlPaintSink::TextWidth(std::string_view text, bool bold, int px) {
  TTF_Font* font = Font(bold, px);
  if (!font || text.empty()) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h) != 0) return 0;
  return static_cast<float>(w);
}

float SdlPaintSink::LineHeight(bool bold, int px) {
  TTF_Font* font = Font(bold, px);
  return font ? static_cast<float>(TTF_FontHeight(font)) : static_cast<float>(px);
}

bool SdlPaintSink::PictureSize(std::string_view utf8, float& w, float& h) {
  const Texture* t = EmojiTexture(utf8);
  if (!t) return false;
  w = static_cast<float>(t->w);
  h = static_cast<float>(t->h);
  return true;
}

void SdlPaintSink::BeginRegion(const paint::PixelRect& region, paint::Rgba8 background) {
  SDL_Rect r = ToSdl(region);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_RenderSetClipRect(renderer_, &r);
  SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, 255);
  SDL_RenderFillRect(renderer_, &r);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlPaintSink::Clip(const paint::PixelRect& clip) {
  SDL_Rect r = ToSdl(clip);
  SDL_RenderSetClipRect(renderer_, &r);
}

void SdlPaintSink::Fill(const Rect& rect, paint::Rgba8 c, float radius) {
  SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
  SDL_Color col{c.r, c.g, c.b, c.a};
  // Opaque fills need no blending (much cheaper for the software renderer).
  bool opaque = col.a == 255;
  if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  if (radius < 1) {
    SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
    SDL_RenderFillRectF(renderer_, &r);
  } else {
    // A fan around the centre through the four corner arcs.
    constexpr int kSteps = 8;
    SDL_Vertex v[4 * (kSteps + 1) + 1];
    int idx[3 * 4 * (kSteps + 1)];
    int nv = 0, ni = 0;
    v[nv++] = {{r.x + r.w / 2, r.y + r.h / 2}, col, {0, 0}};
    const float cx[4] = {r.x + r.w - radius, r.x + radius, r.x + radius, r.x + r.w - radius};
    const float cy[4] = {r.y + radius, r.y + radius, r.y + r.h - radius, r.y + r.h - radius};
    for (int corner = 0; corner < 4; ++corner)
      for (int i = 0; i <= kSteps; ++i) {
        float a = (corner * 90.0f + 90.0f * i / kSteps) * 3.14159265f / 180.0f;
        v[nv++] = {{cx[corner] + radius * std::cos(a), cy[corner] - radius * std::sin(a)}, col, {0, 0}};
      }
    int n = nv - 1;
    for (int i = 1; i <= n; ++i) {
      idx[ni++] = 0;
      idx[ni++] = i;
      idx[ni++] = i == n ? 1 : i + 1;
    }
    SDL_RenderGeometry(renderer_, nullptr, v, nv, idx, ni);
  }
  if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlPaintSink::Copy(const Texture& t, const SDL_FRect& dst, paint::Rgba8 c) {
  SDL_SetTextureColorMod(t.texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t.texture, c.a);
  SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
}

const SdlPaintSink::Texture* SdlPaintSink::LineTexture(std::string_view text, bool bold, int px) {
  LineKey key{std::string(text), bold, px};
  auto it = lines_.find(key);
  if (it == lines_.end()) {
    Texture t;
    if (TTF_Font* font = Font(bold, px))
      if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, std::get<0>(key).c_str(), kWhite)) {
        t.texture = SDL_CreateTextureFromSurface(renderer_, s);
        t.w = s->w;
        t.h = s->h;
        SDL_FreeSurface(s);
        if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
      }
    it = lines_.emplace(std::move(key), t).first;
  }
  it->second.last_used = frame_;
  return it->second.texture ? &it->second : nullptr;
}

void SdlPaintSink::Text(std::string_view text, bool bold, int px, float x, float y, paint::Rgba8 c) {
  if (const Texture* t = LineTexture(text, bold, px))
    Copy(*t, {x, y, static_cast<float>(t->w), static_cast<float>(t->h)}, c);
}

const SdlPaintSink::Texture* SdlPaintSink::EmojiTexture(std::string_view utf8) {
  auto it = emoji_.find(utf8);
  if (it == emoji_.end()) {
    Texture t;
    std::string s(utf8);
    // The first code point must be in the font, or the picture falls back to a letter tile.
    if (emoji_font_ && TTF_GlyphIsProvided32(emoji_font_, FirstCodePoint(utf8)))
      if (SDL_Surface* surface = TTF_RenderUTF8_Blended(emoji_font_, s.c_str(), kWhite)) {
        t.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        t.w = surface->w;
        t.h = surface->h;
        SDL_FreeSurface(surface);
        if (t.texture) {
          SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
          SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
        }
      }
    it = emoji_.emplace(std::move(s), t).first;
  }
  it->second.last_used = frame_;
  return it->second.texture ? &it->second : nullptr;
}

void SdlPaintSink::Picture(std::string_view utf8, const Rect& dst, paint::Rgba8 c) {
  if (const Texture* t = EmojiTexture(utf8)) Copy(*t, {dst.x, dst.y, dst.w, dst.h}, c);
}

SDL_Surface* SdlPaintSink::PictureSurface(const std::string& picture) {
  std::string utf8 = paint::EmojiUtf8(picture);
  if (utf8.empty() || !emoji_font_) return nullptr;
  return TTF_RenderUTF8_Blended(emoji_font_, utf8.c_str(), kWhite);
}

void SdlPaintSink::EndFrame() {
  SDL_RenderSetClipRect(renderer_, nullptr);
  auto trim = [this](auto& cache, std::size_t limit) {
    if (cache.size() <= limit) return;
    for (auto it = cache.begin(); it != cache.end();) {
      if (it->second.last_used < frame_) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = cache.erase(it);
      } else {
        ++it;
      }
    }
  };
  trim(lines_, kLineCacheLimit);
  trim(emoji_, kEmojiCacheLimit);
  if (fonts_.size() > kFontLimit) {
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
    fonts_.clear();
  }
  ++frame_;
}

}  // namespace platform::sdl
