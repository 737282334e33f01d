// SdlPaintSink: the desktop's drawing primitives over an SDL_Renderer (window or software surface)
// and its measurements. Internal to platform/sdl.
//
// Text is set in DejaVu Sans; each line is rendered once into a texture and then copied,
// colour-modulated. Each weight has one face, set to the size a text asks for: a face per size
// held its own copy of the font's tables and caches (about 200 kB each, a dozen sizes on one
// screen), while a change of size (which empties the face's glyph cache) comes a few times a
// second at most, as lines are cached. Pictures come from the Noto Color Emoji font (a bitmap
// font that only opens at 109 px), scaled once per size they are drawn at; the scaled ones are
// kept, without their wholly transparent margins, up to a bound on their bytes (the sizes of
// about one hit pulse). Of the decoded pictures
// only their sizes and the few last used are kept (the next sizes of a pulse, a burst or a drop
// are scaled from them): a scaled copy is what a frame draws. Rounded rectangles are drawn once
// per size, radius and colour (antialiased) and then copied; a large one is copied in pieces
// from a small one of its radius and colour. So an idle redraw only copies textures 1:1,
// the cheapest thing the software renderer does. Textures the last frames did not use are dropped
// once the caches grow large.
//
// Without a renderer (before the window exists, or on another thread) the sink still measures,
// and what a drawing would copy (lines, pictures, panels) is made as plain surfaces, turned into
// textures when a renderer is attached and they are first drawn. So the window's first picture
// can be prepared while the display connects. The fonts and decoded pictures outlive a change of
// renderer (a resized window); textures do not.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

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

// A font file mapped into memory, so that every size opened from it reads memory rather than
// seeking and reading the file in small steps (which cost most of the window's first frame).
class MappedFont {
 public:
  explicit MappedFont(const char* path);
  ~MappedFont();
  MappedFont(const MappedFont&) = delete;
  MappedFont& operator=(const MappedFont&) = delete;
  // The face at `px` pixels, or nullptr when the file is missing or unreadable.
  TTF_Font* Open(int px) const;
  // Lets go of the file's pages read so far (the mapping stays): the faces read them again from
  // the page cache when they next need them. Each fault maps 64 kB of the file around the bytes
  // read, so scattered reads (a glyph, a picture) keep much more resident than they use.
  void Release() const;

 private:
  const char* path_;
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

class SdlPaintSink final : public paint::PaintMetrics, public paint::PaintSink {
 public:
  explicit SdlPaintSink(SDL_Renderer* renderer = nullptr);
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

  // Draws on `renderer` from now on (nullptr: prepares surfaces only). Textures made for another
  // renderer are dropped.
  void Attach(SDL_Renderer* renderer);
  bool attached() const { return renderer_ != nullptr; }
  // The picture ("emoji:1F373") as a new surface for the caller to free, or nullptr.
  SDL_Surface* PictureSurface(const std::string& picture);
  bool have_emoji_font() const { return emoji_font_ != nullptr; }
  std::size_t cached_textures() const { return lines_.size() + scaled_.size() + rounded_.size(); }

 private:
  struct Texture {
    SDL_Texture* texture = nullptr;
    SDL_Surface* surface = nullptr;  // made without a renderer, not yet a texture
    int w = 0, h = 0;
    int x = 0, y = 0;  // where its pixels start in what is drawn (a picture's margins left out)
    uint64_t last_used = 0;
  };
  using LineKey = std::tuple<std::string, bool, int>;
  using ScaledKey = std::tuple<std::string, int, int>;
  // Orders a key by a view of its text, so a lookup by a view of the text copies nothing. Both
  // sides become the same tuple of views: every compiler's library compares those.
  struct ByTextView {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return Viewed(a) < Viewed(b);
    }
    template <class S, class X, class Y>
    static std::tuple<std::string_view, X, Y> Viewed(const std::tuple<S, X, Y>& key) {
      return {std::string_view(std::get<0>(key)), std::get<1>(key), std::get<2>(key)};
    }
  };
  using RoundedKey = std::tuple<int, int, int, uint32_t>;  // w, h, radius x 4, colour

  TTF_Font* Font(bool bold, int px);
  const Texture* LineTexture(std::string_view text, bool bold, int px);
  // The picture decoded at the font's size, kept while it is among the last few used; nullptr
  // when the font lacks it.
  SDL_Surface* EmojiSurface(std::string_view utf8);
  // Renders through the emoji font, whose glyph cache is emptied after it (it keeps a copy of
  // every picture it rendered).
  SDL_Surface* RenderEmoji(const std::string& utf8);
  const Texture* ScaledEmoji(std::string_view utf8, int w, int h);
  const Texture* Rounded(int w, int h, float radius, paint::Rgba8 colour);
  // Draws (or prepares) a large rounded rectangle at `at` from a small one's corners and inside;
  // false when it is to be drawn whole.
  bool RoundedInPieces(const SDL_Rect& at, float radius, paint::Rgba8 colour);
  void Copy(const Texture& t, const SDL_FRect& dst, paint::Rgba8 colour);
  // Takes `surface` (may be nullptr) as the entry's pixels and makes its texture when a renderer
  // is attached; the entry when it can be drawn, else nullptr.
  const Texture* Keep(Texture& t, SDL_Surface* surface);
  // Makes the texture of an entry prepared without a renderer.
  const Texture* Ready(Texture& t);
  void DropTextures();
  // After a frame drawn on a renderer: lets go of the surfaces prepared without one that it did
  // not draw (prepared for another size or for a scene that changed since).
  void DropUndrawnPrepared();
  // Drops the scaled pictures the frame did not draw, least recently drawn first, until their
  // pixels are within the bound.
  void TrimScaledToBytes();
  // The region's background, unless the first thing drawn in it is an opaque fill that covers
  // it all (the scene's own background, in most regions): filling twice costs a third of an idle
  // redraw.
  void FillPendingBackground();

  SDL_Renderer* renderer_;
  TtfLibrary ttf_;
  MappedFont sans_{kSansPath}, sans_bold_{kSansBoldPath}, emoji_file_{kEmojiPath};
  bool sans_ok_ = false, bold_missing_ = false;
  struct Face {
    TTF_Font* font = nullptr;
    int px = 0;  // the size it is set to
  };
  Face regular_, bold_;
  bool prepared_pending_ = false;  // surfaces were made without a renderer
  TTF_Font* emoji_font_ = nullptr;
  bool emoji_pages_read_ = false;  // a picture was decoded since the emoji font's pages went
  std::map<LineKey, Texture, ByTextView> lines_;  // looked up by a view of the text
  struct PictureExtent {
    int w = 0, h = 0;  // 0 x 0: not in the font
  };
  std::map<std::string, PictureExtent, std::less<>> emoji_sizes_;
  struct Decoded {
    std::string name;
    SDL_Surface* surface = nullptr;
    uint64_t last_used = 0;
  };
  std::vector<Decoded> decoded_;  // the pictures decoded lately, the next sizes scaled from them
  uint64_t decode_uses_ = 0;
  std::map<ScaledKey, Texture, ByTextView> scaled_;  // looked up by a view of the text
  std::map<RoundedKey, Texture> rounded_;
  uint64_t frame_ = 1;
  bool background_pending_ = false;
  SDL_Rect region_{}, clip_{};
  paint::Rgba8 background_{};
};

}  // namespace platform::sdl
