// ScenePainter: decides once, for every backend, what a scene looks like in an output of a given
// size, and hands it to a PaintSink as primitives.
//
// The 540 x 960 canvas is letterboxed into the output and drawn at the output's own pixel size.
// The tree is drawn depth first (children over their parent, later siblings over earlier ones);
// inactive subtrees are skipped and `clips_children` clips descendants to the object's rectangle.
// Each widget records its own look (Component::Paint, through the PaintRecorder this painter is);
// a component that greys its subtree (a disabled button) greys what it holds; a scaled object (the
// tap pulse) is drawn scaled around its centre with what it holds. Texts wrap and shrink to fit
// (text_layout.h). An ad card is part of the scene (its top layer) and drawn like the rest.
//
// Incremental drawing: the painter keeps the list of primitives it drew last time; comparing the
// two lists item by item gives the rectangles where the picture changes, and only those are
// repainted (every primitive touching them, clipped to them).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/paint/letterbox.h"
#include "platform/paint/paint_recorder.h"
#include "platform/paint/paint_sink.h"
#include "platform/paint/text_layout.h"
#include "platform/ui/colour.h"

namespace platform {
class GameObject;
class Scene;
}  // namespace platform

namespace platform::paint {

// A text that did not fit its rectangle at the size it asked for: set at `scale` times that size
// (wrapped where it has spaces), or too big even at the smallest size (`overflows`).
struct TextFit {
  std::string path;  // the object's scene path
  std::string text;
  float scale = 1;
  bool overflows = false;
};

// The colour of the bars around the canvas.
inline constexpr Colour kLetterboxColour = Colour::Rgb(24, 18, 14);

class ScenePainter final : private PaintRecorder {
 public:
  explicit ScenePainter(PaintMetrics& metrics) : metrics_(metrics) {}

  // Draws the scene into `out_w` x `out_h` pixels and returns the regions painted (valid until
  // the next drawing). Whole: the whole output. Incremental (the output still holds this
  // painter's last picture): only where the picture changes; nothing when nothing did. Once its
  // caches hold what the scene shows, a drawing allocates nothing.
  const std::vector<PixelRect>& Draw(const Scene& scene, int out_w, int out_h, PaintSink& sink,
                                     bool incremental = false);

  // The output's edges, for a screen of any shape (the page): the canvas stays inside `safe`, and
  // with `bleed` every fill that reaches an edge of the canvas (unclipped there) is carried on to
  // the output's edge, so the scene's own backgrounds fill the bars instead of the bars' colour.
  // The next drawing is whole.
  void SetEdges(Insets safe, bool bleed) {
    safe_ = safe;
    bleed_ = bleed;
    last_w_ = 0;
  }
  Insets safe_area() const { return safe_; }

  // The texts of the last drawing that had to be set smaller than asked, or do not fit at all.
  const std::vector<TextFit>& squeezed() const { return squeezed_; }
  std::size_t cached_layouts() const { return layouts_.size(); }

 private:
  // Canvas point p lands at p * s + t.
  struct Xf {
    float s = 1, tx = 0, ty = 0;
    Rect Map(const Rect& r) const { return {r.x * s + tx, r.y * s + ty, r.w * s, r.h * s}; }
  };
  struct Item {
    enum Kind : uint8_t { Fill, Line, Picture } kind = Fill;
    bool bold = false;
    int px = 0;
    Rect dst;
    PixelRect clip;
    Rgba8 colour;
    float radius = 0;
    const std::string* text = nullptr;  // the line or the emoji, owned by this drawing's caches
    uint64_t hash = 0;                  // what and where, for comparing drawings
    uint64_t order = 0;                 // the object's number in drawing order
    PixelRect Bounds() const;
  };
  // Where an unchanged opaque fill surely hides what was drawn before it (its whole pixels, a
  // rounded one's corners left out: two bands), in the two drawings' item lists.
  struct Cover {
    PixelRect inner;
    std::size_t before, after;  // its index in each drawing
  };
  // A changed item's rectangle: drawn in the last drawing and no longer, or drawn anew.
  struct Change {
    PixelRect rect;
    bool added;
    std::size_t index;  // in its drawing
  };
  struct TextKey {
    std::string text;
    bool bold;
    int px, box_w, box_h;
    auto Tie() const { return std::tuple(std::string_view(text), bold, px, box_w, box_h); }
  };
  // The same key over a text it does not own, to look one up without copying the text.
  struct TextKeyView {
    std::string_view text;
    bool bold;
    int px, box_w, box_h;
    auto Tie() const { return std::tuple(text, bold, px, box_w, box_h); }
  };
  struct TextKeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const { return a.Tie() < b.Tie(); }
  };
  struct CachedBlock {
    TextBlock block;
    uint64_t last_used = 0;
  };
  struct CachedPicture {
    std::string utf8;  // empty: not an emoji name
    bool available = false;
    float w = 0, h = 0;
    uint64_t last_used = 0;
  };

  void DrawObject(const GameObject& obj, Xf xf, PixelRect clip, bool disabled);
  // The recorder's primitives, as items of this drawing.
  void Fill(const Rect& r, Colour c, float radius_px) override;
  void Outline(const Rect& r, Colour c, float thickness_px) override;
  using PaintRecorder::Label;
  void Label(const std::string& text, float size_px, bool bold, TextAlign align, Colour c,
             const Rect& box, const std::string& compact, float legible_px) override;
  void Picture(const std::string& picture, const std::string& fallback_name, Colour c,
               const Rect& box) override;
  bool HasText() const override { return metrics_.HasText(); }
  float TextWidth(const std::string& text, bool bold, int px) override {
    return metrics_.TextWidth(text, bold, px);
  }
  void Bleed(Rect& r, PixelRect& clip) const;
  void Push(Item item, uint64_t content);
  const TextBlock* Layout(const std::string& text, bool bold, int px, int box_w, int box_h);
  struct Keyed {
    uint64_t hash;
    std::size_t index;
  };
  // The regions (into regions_) where `after` differs from `before`, leaving out what an
  // unchanged opaque fill drawn over it hides in both (the kitchen going on behind a dialog).
  void Damage(const std::vector<Item>& before, const std::vector<Item>& after);
  // The covers an unchanged item makes (none unless it is a large opaque fill).
  void AddCovers(const Item& item, std::size_t before, std::size_t after);
  void Paint(const PixelRect& region, PaintSink& sink) const;
  void Trim();
  // The label being recorded was set at `ratio` of its size (or overflows): the next entry of
  // squeezed_.
  void Squeezed(const std::string& shown, float ratio, bool overflows);

  PaintMetrics& metrics_;
  std::map<TextKey, CachedBlock, TextKeyLess> layouts_;
  std::map<std::string, CachedPicture, std::less<>> pictures_;
  uint64_t draw_count_ = 0;
  PixelRect canvas_;  // where the canvas lies in the output, this drawing
  PixelRect output_;  // the whole output
  Insets safe_;
  bool bleed_ = false;
  PixelRect clip_;    // the clip of the items being recorded
  std::vector<Item> items_;     // the last drawing
  std::vector<Item> previous_;  // the one before it, while drawing
  std::vector<Keyed> old_keys_, new_keys_;
  std::vector<Cover> covers_;
  std::vector<Change> changes_;
  std::vector<PixelRect> regions_;
  std::vector<TextFit> squeezed_;
  std::vector<const GameObject*> squeezed_objects_;  // whose text each entry is
  std::size_t squeezed_count_ = 0;                   // entries of this drawing so far
  const GameObject* current_object_ = nullptr;
  uint64_t order_ = 0, objects_seen_ = 0;
  int last_w_ = 0, last_h_ = 0;
};

}  // namespace platform::paint
