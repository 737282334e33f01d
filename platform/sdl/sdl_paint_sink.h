// SdlPaintSink: the desktop's drawing primitives over an SDL_Renderer (window or software surface)
// and its measurements. Internal to platform/sdl.
//
// Text is set in DejaVu Sans; each line is rendered once into a texture and then copied,
// colour-modulated. Pictures come from the Noto Color Emoji font (a bitmap font that only opens at
// 109 px; the glyph is scaled to its rectangle). Textures the last frames did not use are dropped
// once the caches grow large.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/paint/paint_sink.h"

namespace platform::sdl {

inline constexpr const char* kSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kSansBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kEmojiPath = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// Owns TTF_Init for as long as it lives (SDL_ttf counts nested inits).
class TtfLibrary {
 public:
  TtfLibrary();
  ~TtfLibrary();
  TtfLibrary(const TtfLibrary&) = delete;
  TtfLibrary& operator=(const TtfLibrary&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

class SdlPaintSink final : public paint::PaintMetrics, public paint::PaintSink {
 public:
  explicit SdlPaintSink(SDL_Renderer* renderer);
  ~SdlPaintSink() override;
  SdlPaintSink(const SdlPaintSink&) = delete;
  SdlPaintSink& operator=(const SdlPaintSink&) = delete;

  bool HasText() const override { return sans_ok_; }
  float TextWidth(std::string_view text, bool bold, int px) override;
  float LineHeight(bool bold, int px) override;
  bool PictureSize(std::string_view utf8, float& w, float& h) override;

  void BeginRegion(const paint::PixelRect& region, paint::Rgba8 background) override;
  void Clip(const paint::PixelRect& clip) override;
  void Fill(const Rect& r, paint::Rgba8 colour, float radius) override;
  void Text(std::string_view text, bool bold, int px, float x, float y, paint::Rgba8 colour) override;
  void Picture(std::string_view utf8, const Rect& dst, paint::Rgba8 colour) override;
  void EndFrame() override;

  // The picture ("emoji:1F373") as a new surface for the caller to free, or nullptr.
  SDL_Surface* PictureSurface(const std::string& picture);
  bool have_emoji_font() const { return emoji_font_ != nullptr; }
  std::size_t cached_textures() const { return lines_.size() + emoji_.size(); }

 private:
  struct Texture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t last_used = 0;
  };
  using LineKey = std::tuple<std::string, bool, int>;

  TTF_Font* Font(bool bold, int px);
  const Texture* LineTexture(std::string_view text, bool bold, int px);
  const Texture* EmojiTexture(std::string_view utf8);
  void Copy(const Texture& t, const SDL_FRect& dst, paint::Rgba8 colour);

  SDL_Renderer* renderer_;
  TtfLibrary ttf_;
  bool sans_ok_ = false, bold_missing_ = false;
  std::map<std::pair<bool, int>, TTF_Font*> fonts_;
  TTF_Font* emoji_font_ = nullptr;
  std::map<LineKey, Texture, std::less<>> lines_;
  std::map<std::string, Texture, std::less<>> emoji_;
  uint64_t frame_ = 1;
};

}  // namespace platform::sdl
