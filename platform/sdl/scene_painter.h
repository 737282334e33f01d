// ScenePainter: draws a scene tree with an SDL_Renderer (window or software surface). Internal to
// platform/sdl.
//
// Text is set in DejaVu Sans at the output's pixel size; a text that does not fit its rectangle
// on one line is wrapped at word boundaries, and shrunk until it fits. Pictures named
// "emoji:<hex code point>[-<hex>...]" come from the Noto Color Emoji font (a bitmap font that only
// opens at 109 px; the glyph is scaled to the picture's rectangle). Rendered text and emoji are
// kept as textures; textures not used by the last drawing are dropped once the cache grows large.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "platform/ui/colour.h"
#include "platform/ui/text.h"

namespace platform {
class GameObject;
class ScrollView;
}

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

class ScenePainter {
 public:
  explicit ScenePainter(SDL_Renderer* renderer);
  ~ScenePainter();
  ScenePainter(const ScenePainter&) = delete;
  ScenePainter& operator=(const ScenePainter&) = delete;

  // Draws the scene (and the ad card above it, when given), letterboxed into `out_w` x `out_h`
  // pixels, and returns the rectangles of the output it painted. Whole: everything. Incremental
  // (the output still holds this painter's last picture): only where the picture changes, found
  // by comparing what is drawn, item by item, with the last drawing. Does not present.
  std::vector<SDL_Rect> Draw(const Scene& scene, int out_w, int out_h, const AdOverlay* overlay,
                             bool incremental = false);

  // The picture ("emoji:1F373") as a new surface for the caller to free, or nullptr.
  SDL_Surface* PictureSurface(const std::string& picture);

  // The texts of the last drawing that had to be set smaller than asked, or do not fit at all.
  const std::vector<TextFit>& squeezed() const { return squeezed_; }

  bool have_text_font() const { return sans_ok_; }
  bool have_emoji_font() const { return emoji_ok_; }
  std::size_t cached_textures() const { return text_cache_.size() + emoji_cache_.size(); }

 private:
  // Canvas point p lands at p * s + t.
  struct Xf {
    float s = 1, tx = 0, ty = 0;
    SDL_FRect Map(const Rect& r) const { return {r.x * s + tx, r.y * s + ty, r.w * s, r.h * s}; }
  };
  struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t last_used = 0;
    uint64_t content = 0;  // what the texture shows (for comparing drawings)
    int px = 0;             // the size it was set in after fitting
    bool overflows = false; // too big for its box even at the smallest size
  };
  // One thing drawn: a filled (rounded) rectangle or a texture, with its clip rectangle.
  struct Item {
    enum Kind { Fill, Copy } kind = Fill;
    SDL_FRect dst{};
    SDL_Rect clip{};
    SDL_Color colour{};
    float radius = 0;
    SDL_Texture* texture = nullptr;
    uint64_t content = 0;
    uint64_t order = 0;  // the object's number in drawing order
    uint64_t Hash() const;
    SDL_Rect Bounds() const;
  };
  struct TextKey {
    std::string text;
    bool bold;
    int px, box_w, box_h;
    TextAlign align;
    auto Tie() const { return std::tie(text, bold, px, box_w, box_h, align); }
    bool operator<(const TextKey& o) const { return Tie() < o.Tie(); }
  };

  void DrawObject(const GameObject& obj, Xf xf, SDL_Rect clip, bool disabled);
  void DrawScrollThumb(const ScrollView& view, const SDL_FRect& box);
  void DrawOverlay(const AdOverlay& card, const Xf& xf);
  void FillRect(const SDL_FRect& r, Colour c, float radius_px);
  void Copy(SDL_Texture* texture, uint64_t content, const SDL_FRect& dst, Colour c);
  static std::vector<SDL_Rect> Damage(const std::vector<Item>& before, const std::vector<Item>& after);
  void Paint(const SDL_Rect& region);
  void Execute(const Item& item);
  void OutlineRect(const SDL_FRect& r, Colour c, float thickness_px);
  // Draws `text` fitted into `box` (pixels); size in pixels before shrinking.
  void DrawText(const std::string& text, float size_px, bool bold, TextAlign align, Colour c,
                const SDL_FRect& box);
  void DrawPicture(const std::string& picture, const std::string& fallback_name, Colour c,
                   const SDL_FRect& box);
  const TextTexture* TextFor(const TextKey& key);
  const TextTexture* EmojiFor(const std::string& utf8);
  TTF_Font* Font(bool bold, int px);
  void Trim();

  SDL_Renderer* renderer_;
  TtfLibrary ttf_;
  bool sans_ok_ = false, bold_missing_ = false, emoji_ok_ = false;
  std::map<std::pair<bool, int>, TTF_Font*> fonts_;
  TTF_Font* emoji_font_ = nullptr;
  std::map<TextKey, TextTexture> text_cache_;
  std::map<std::string, TextTexture> emoji_cache_;
  uint64_t draw_count_ = 0;
  SDL_Rect canvas_{0, 0, 0, 0};  // where the canvas lies in the output, this drawing
  SDL_Rect clip_{0, 0, 0, 0};    // the clip of the items being recorded
  std::vector<Item> items_;      // the last drawing
  std::vector<TextFit> squeezed_;
  const GameObject* current_object_ = nullptr;
  uint64_t order_ = 0, objects_seen_ = 0;
  int last_w_ = 0, last_h_ = 0;
};

}  // namespace platform::sdl
