#include "platform/paint/scene_painter.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/paint/emoji_name.h"
#include "platform/paint/letterbox.h"

namespace platform::paint {

namespace {

// An incremental drawing repaints at most this many regions; a region costs about as much as
// painting this many pixels more; more changed rectangles than the limit after them are merged
// into their bounding box at once.
constexpr std::size_t kRegionLimit = 12;
constexpr long long kRegionCostPixels = 4096;
constexpr std::size_t kMergedRegionLimit = 64;
// Opaque fills narrower or lower than this are not looked at as covers: they hide little, and
// a screen holds many.
constexpr int kCoverMinSide = 24;
// More distinct layouts or pictures than this and the ones the last drawing did not use go.
constexpr std::size_t kLayoutCacheLimit = 800;
constexpr std::size_t kPictureCacheLimit = 200;

// Clamps first, so values outside 0..1 cannot wrap in the byte; 0.5 becomes 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
Rgba8 Bytes(Colour c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Without a shared area the result has zero size, which is what Touch and the clip tests check
  // for.
  if (a.empty() || b.empty() || x1 <= x0 || y1 <= y0) return {a.x, a.y, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

// An empty rectangle would still stretch the result to its corner, so Damage removes empty ones
// before joining.
PixelRect Union(const PixelRect& a, const PixelRect& b) {
  int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// What of `r` lies outside `cover`, when that is one rectangle (`r` itself when the cover takes a
// piece out of its middle).
PixelRect Uncovered(const PixelRect& r, const PixelRect& cover) {
  const int rx1 = r.x + r.w, ry1 = r.y + r.h, cx1 = cover.x + cover.w, cy1 = cover.y + cover.h;
  if (cover.x >= rx1 || cx1 <= r.x || cover.y >= ry1 || cy1 <= r.y) return r;  // apart
  const bool across = cover.x <= r.x && cx1 >= rx1;  // spans r's width
  const bool down = cover.y <= r.y && cy1 >= ry1;    // spans r's height
  if (across && down) return {r.x, r.y, 0, 0};
  if (down) {
    if (cover.x <= r.x) return {cx1, r.y, rx1 - cx1, r.h};  // takes r's left part
    if (cx1 >= rx1) return {r.x, r.y, cover.x - r.x, r.h};  // takes its right part
  }
  if (across) {
    if (cover.y <= r.y) return {r.x, cy1, r.w, ry1 - cy1};  // its top part
    if (cy1 >= ry1) return {r.x, r.y, r.w, cover.y - r.y};  // its bottom part
  }
  return r;
}

// Rounds outward so partly covered pixels count: x 10.4 with width 5.2 gives pixels 10 to 16, a
// width of 6.
PixelRect Outer(const Rect& r) {
  int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
  int x1 = static_cast<int>(std::ceil(r.x + r.w)), y1 = static_cast<int>(std::ceil(r.y + r.h));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool Overlaps(const Rect& r, const PixelRect& clip) {
  return r.x < clip.x + clip.w && r.x + r.w > clip.x && r.y < clip.y + clip.h &&
         r.y + r.h > clip.y;
}

// The running hash is shifted into each step, so the same values in another order give another
// result.
uint64_t Mix(uint64_t h, uint64_t v) { return h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2)); }

}  // namespace

// The whole pixels an item can change; empty when its clip hides it.
PixelRect ScenePainter::Item::Bounds() const { return Intersect(Outer(dst), clip); }

const std::vector<PixelRect>& ScenePainter::Draw(const Scene& scene, int out_w, int out_h,
                                                 PaintSink& sink, bool incremental) {
  ++draw_count_;
  squeezed_count_ = 0;
  // The last drawing becomes the one compared with; both keep their storage.
  std::swap(items_, previous_);
  items_.clear();
  objects_seen_ = 0;

  Letterbox box = Letterbox::Fit(out_w, out_h, safe_, scene.canvas_height());
  Xf xf{box.scale, box.offset_x, box.offset_y};
  PixelRect output{0, 0, out_w, out_h};
  PixelRect canvas = Intersect(Outer(xf.Map({0, 0, kCanvasWidth, box.height})), output);
  canvas_ = canvas;
  output_ = output;
  clip_ = canvas;
  DrawObject(scene.root(), xf, canvas, false);
  squeezed_.resize(squeezed_count_, {});
  squeezed_objects_.resize(squeezed_count_);

  bool whole = !incremental || out_w != last_w_ || out_h != last_h_;
  if (!whole) {
    Damage(previous_, items_);
    long long area = 0;
    for (const PixelRect& r : regions_) area += static_cast<long long>(r.w) * r.h;
    whole = area * 10 > static_cast<long long>(out_w) * out_h * 6;  // most of it: all of it
  }
  if (whole) regions_.assign(1, output);
  last_w_ = out_w;
  last_h_ = out_h;
  for (const PixelRect& r : regions_) Paint(r, sink);
  sink.EndFrame();
  Trim();
  return regions_;
}

// Items go out in list order, so later ones cover earlier ones. Those outside the region are
// skipped, but whatever lies under or over a change inside it is drawn again, because the
// background fill wiped it.
void ScenePainter::Paint(const PixelRect& region, PaintSink& sink) const {
  sink.BeginRegion(region, Bytes(kLetterboxColour));
  PixelRect current = region;
  for (const Item& item : items_) {
    PixelRect clip = Intersect(item.clip, region);
    if (clip.empty() || !Overlaps(item.dst, clip)) continue;
    // BeginRegion already clips to the region, so a Clip is sent only when the needed rectangle
    // differs from the one in force.
    if (clip != current) {
      sink.Clip(clip);
      current = clip;
    }
    switch (item.kind) {
      case Item::Fill: sink.Fill(item.dst, item.colour, item.radius); break;
      case Item::Line: sink.Text(*item.text, item.bold, item.px, item.dst.x, item.dst.y, item.colour); break;
      case Item::Picture: sink.Picture(*item.text, item.dst, item.colour); break;
    }
  }
}

void ScenePainter::Damage(const std::vector<Item>& before, const std::vector<Item>& after) {
  // What was drawn and is no longer, and what is drawn now and was not, by content and place:
  // both drawings' items sorted by their hash and walked side by side.
  auto sorted = [](const std::vector<Item>& items, std::vector<Keyed>& keys) {
    keys.clear();
    for (std::size_t i = 0; i < items.size(); ++i) keys.push_back({items[i].hash, i});
    std::sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
      return a.hash != b.hash ? a.hash < b.hash : a.index < b.index;
    });
  };
  sorted(before, old_keys_);
  sorted(after, new_keys_);
  changes_.clear();
  covers_.clear();
  for (std::size_t i = 0, j = 0; i < old_keys_.size() || j < new_keys_.size();) {
    if (j == new_keys_.size() || (i < old_keys_.size() && old_keys_[i].hash < new_keys_[j].hash)) {
      const std::size_t k = old_keys_[i++].index;
      changes_.push_back({before[k].Bounds(), false, k});
    } else if (i == old_keys_.size() || new_keys_[j].hash < old_keys_[i].hash) {
      const std::size_t k = new_keys_[j++].index;
      changes_.push_back({after[k].Bounds(), true, k});
    } else {
      AddCovers(after[new_keys_[j].index], old_keys_[i].index, new_keys_[j].index);
      ++i, ++j;
    }
  }
  std::vector<PixelRect>& rects = regions_;
  rects.clear();
  for (const Change& change : changes_) {
    // The pixels under a cover are the cover's and what is drawn after it, in both drawings:
    // a change drawn before it shows only where it reaches past it.
    PixelRect r = change.rect;
    for (const Cover& cover : covers_) {
      if (r.empty()) break;
      if (change.index < (change.added ? cover.after : cover.before)) r = Uncovered(r, cover.inner);
    }
    if (!r.empty()) rects.push_back(r);
  }
  if (rects.size() > kMergedRegionLimit) {
    // A change this scattered is most of a screen: its bounding box.
    PixelRect all = rects[0];
    for (const PixelRect& r : rects) all = Union(all, r);
    rects.assign(1, all);
    return;
  }
  // Merge the two rectangles whose union adds the fewest pixels to paint while that is cheaper
  // than one more region (each region walks the drawing and is one more upload), and always
  // down to a few regions: the sparks of a burst stay a dozen small squares instead of the
  // box around them all, the old and the new place of a moving number one rectangle.
  auto area = [](const PixelRect& r) { return static_cast<long long>(r.w) * r.h; };
  while (rects.size() > 1) {
    long long best = 0;
    std::size_t best_a = 0, best_b = 0;
    bool found = false;
    for (std::size_t a = 0; a < rects.size(); ++a)
      for (std::size_t b = a + 1; b < rects.size(); ++b) {
        const long long extra = area(Union(rects[a], rects[b])) - area(rects[a]) - area(rects[b]);
        if (!found || extra < best) {
          best = extra;
          best_a = a;
          best_b = b;
          found = true;
        }
      }
    if (best >= kRegionCostPixels && rects.size() <= kRegionLimit) break;
    rects[best_a] = Union(rects[best_a], rects[best_b]);
    rects[best_b] = rects.back();
    rects.pop_back();
  }
}

void ScenePainter::AddCovers(const Item& item, std::size_t before, std::size_t after) {
  if (item.kind != Item::Fill || item.colour.a != 255) return;
  // The whole pixels inside the rectangle, one more left out on each side (a sink may truncate
  // an edge), and a rounded one's corners.
  const int x0 = static_cast<int>(std::ceil(item.dst.x)) + 1;
  const int y0 = static_cast<int>(std::ceil(item.dst.y)) + 1;
  const int x1 = static_cast<int>(std::floor(item.dst.x + item.dst.w)) - 1;
  const int y1 = static_cast<int>(std::floor(item.dst.y + item.dst.h)) - 1;
  const int k = static_cast<int>(std::ceil(item.radius));
  if (x1 - x0 < kCoverMinSide || y1 - y0 < kCoverMinSide) return;
  auto add = [&](int ax0, int ay0, int ax1, int ay1) {
    const PixelRect inner = Intersect({ax0, ay0, ax1 - ax0, ay1 - ay0}, item.clip);
    if (inner.w >= kCoverMinSide && inner.h >= kCoverMinSide) covers_.push_back({inner, before, after});
  };
  if (k <= 0) {
    add(x0, y0, x1, y1);
    return;
  }
  add(x0 + k, y0, x1 - k, y1);
  add(x0, y0 + k, x1, y1 - k);
}

void ScenePainter::Push(Item item, uint64_t content) {
  // Positions are hashed in eighths of a pixel, so tiny float noise causes no repaint: 10.05 and
  // 10.00 both give 80, while 10.1 gives 81.
  auto q = [](float v) { return static_cast<uint64_t>(static_cast<int64_t>(std::lround(v * 8))); };
  uint64_t h = static_cast<uint64_t>(item.kind);
  for (float v : {item.dst.x, item.dst.y, item.dst.w, item.dst.h, item.radius}) h = Mix(h, q(v));
  for (int v : {item.clip.x, item.clip.y, item.clip.w, item.clip.h}) h = Mix(h, static_cast<uint64_t>(v));
  h = Mix(h, (uint64_t{item.colour.r} << 24) | (uint64_t{item.colour.g} << 16) |
                 (uint64_t{item.colour.b} << 8) | item.colour.a);
  // What the geometry and colour cannot tell apart, such as the letters of a line, comes in
  // through content. Any new property that alters the look of an item must enter the hash too, or
  // its change is not repainted.
  h = Mix(h, content);
  item.hash = Mix(h, item.order);
  items_.push_back(item);
}

void ScenePainter::DrawObject(const GameObject& obj, Xf xf, PixelRect clip, bool disabled) {
  if (!obj.activeSelf()) return;
  // Items carry the number of their object in drawing order, so a change of what is shown
  // (an object shown, hidden or moved in the tree) repaints what lies above it.
  order_ = ++objects_seen_;
  clip_ = clip;
  current_object_ = &obj;
  const RectTransform& rt = obj.rect();
  Rect world = obj.WorldRect();
  if (rt.scale != 1 && std::isfinite(rt.scale) && rt.scale > 0) {
    // The pulse scales the object and what it holds around its centre.
    xf.tx += world.cx() * (1 - rt.scale) * xf.s;
    xf.ty += world.cy() * (1 - rt.scale) * xf.s;
    xf.s *= rt.scale;
  }
  Rect box = xf.Map(world);
  for (const auto& comp : obj.components())
    if (comp->GreysSubtree()) disabled = true;
  const PaintFrame frame{box, xf.s, disabled,
                         {static_cast<float>(canvas_.x), static_cast<float>(canvas_.y),
                          static_cast<float>(canvas_.w), static_cast<float>(canvas_.h)}};

  if (Overlaps(box, clip) && !clip.empty())
    for (const auto& comp : obj.components()) comp->Paint(*this, frame);

  if (obj.children().empty()) return;
  PixelRect child_clip = clip;
  if (obj.clips_children) {
    child_clip = Intersect(clip, Outer(box));
    if (child_clip.empty()) return;
  }
  for (const auto& child : obj.children()) DrawObject(*child, xf, child_clip, disabled);
  clip_ = clip;
  for (const auto& comp : obj.components()) comp->PaintOver(*this, frame);
}

void ScenePainter::Fill(const Rect& r, Colour c, float radius) {
  if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
  Item item;
  item.kind = Item::Fill;
  item.dst = r;
  item.clip = clip_;
  if (bleed_) Bleed(item.dst, item.clip);
  item.colour = Bytes(c);
  item.radius = std::min({radius, r.w / 2, r.h / 2});
  item.order = order_;
  Push(item, 0);
}

void ScenePainter::Bleed(Rect& r, PixelRect& clip) const {
  // A side that ends on the canvas's edge (and is not clipped short of it) goes on to the
  // output's. One that reaches past the edge is content moved off the canvas (a scrolled row),
  // not a background: it stays.
  const PixelRect& k = canvas_;
  const float x1 = r.x + r.w, y1 = r.y + r.h;
  const auto on = [](float side, int edge) { return std::abs(side - static_cast<float>(edge)) <= 1; };
  int cx0 = clip.x, cy0 = clip.y, cx1 = clip.x + clip.w, cy1 = clip.y + clip.h;
  float nx0 = r.x, ny0 = r.y, nx1 = x1, ny1 = y1;
  if (on(r.x, k.x) && cx0 <= k.x) nx0 = static_cast<float>(cx0 = output_.x);
  if (on(r.y, k.y) && cy0 <= k.y) ny0 = static_cast<float>(cy0 = output_.y);
  if (on(x1, k.x + k.w) && cx1 >= k.x + k.w) nx1 = static_cast<float>(cx1 = output_.x + output_.w);
  if (on(y1, k.y + k.h) && cy1 >= k.y + k.h) ny1 = static_cast<float>(cy1 = output_.y + output_.h);
  r = {nx0, ny0, nx1 - nx0, ny1 - ny0};
  clip = {cx0, cy0, cx1 - cx0, cy1 - cy0};
}

void ScenePainter::Outline(const Rect& r, Colour c, float t) {
  t = std::max(1.0f, t);
  Fill({r.x, r.y, r.w, t}, c, 0);
  Fill({r.x, r.y + r.h - t, r.w, t}, c, 0);
  Fill({r.x, r.y + t, t, r.h - 2 * t}, c, 0);
  Fill({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c, 0);
}

const TextBlock* ScenePainter::Layout(const std::string& text, bool bold, int px, int box_w,
                                      int box_h) {
  auto it = layouts_.find(TextKeyView{text, bold, px, box_w, box_h});
  if (it == layouts_.end())
    it = layouts_.emplace(TextKey{text, bold, px, box_w, box_h},
                          CachedBlock{FitText(metrics_, text, bold, px, box_w, box_h)})
             .first;
  it->second.last_used = draw_count_;
  return &it->second.block;
}

void ScenePainter::Label(const std::string& text, float size_px, bool bold, TextAlign align,
                         Colour c, const Rect& box, const std::string& compact, float legible_px) {
  if (text.empty() || !metrics_.HasText() || c.a <= 0 || box.w < 1 || box.h < 1) return;
  int px = static_cast<int>(std::lround(size_px));
  const int box_w = static_cast<int>(box.w), box_h = static_cast<int>(std::ceil(box.h));
  const TextBlock* block = Layout(text, bold, px, box_w, box_h);
  const std::string* shown = &text;
  // Below a legible size the shorter form stands in, when there is one and it does better.
  const int legible = std::min(px, static_cast<int>(std::lround(legible_px)));
  if (!compact.empty() && compact != text && (block->px < legible || block->overflows)) {
    const TextBlock* alt = Layout(compact, bold, px, box_w, box_h);
    if (alt->px > block->px || (block->overflows && !alt->overflows)) {
      block = alt;
      shown = &compact;
    }
  }
  if (block->overflows || block->px < px) {
    float ratio = px > 0 ? static_cast<float>(block->px) / px : 1;
    Squeezed(*shown, ratio, block->overflows);
  }
  float top = box.y + (box.h - block->height) / 2;
  Rgba8 colour = Bytes(c);
  for (std::size_t i = 0; i < block->lines.size(); ++i) {
    const TextBlock::Line& line = block->lines[i];
    if (line.text.empty()) continue;
    float x = box.x;
    if (align == TextAlign::Center) x = box.x + (box.w - line.width) / 2;
    else if (align == TextAlign::Right) x = box.x + box.w - line.width;
    // Whole pixels: text is drawn at its own size, never resampled.
    Item item;
    item.kind = Item::Line;
    item.bold = bold;
    item.px = block->px;
    item.dst = {std::round(x), std::round(top + block->line_h * static_cast<float>(i)), line.width,
                block->line_h};
    item.clip = clip_;
    item.colour = colour;
    item.text = &line.text;
    item.order = order_;
    Push(item, Mix(std::hash<std::string>{}(line.text), static_cast<uint64_t>(block->px * 2 + bold)));
  }
}

void ScenePainter::Squeezed(const std::string& shown, float ratio, bool overflows) {
  // The same texts are squeezed drawing after drawing: an entry is kept while the same object
  // shows the same text there, so a drawing makes no path and copies no text.
  const std::size_t i = squeezed_count_++;
  if (i == squeezed_.size()) {
    squeezed_.emplace_back();
    squeezed_objects_.push_back(nullptr);
  }
  TextFit& fit = squeezed_[i];
  const std::string_view name = current_object_ ? std::string_view(current_object_->name()) : "";
  const bool same = squeezed_objects_[i] == current_object_ && fit.text == shown &&
                    std::string_view(fit.path).ends_with(name);
  if (!same) {
    fit.path = current_object_ ? current_object_->Path() : std::string();
    fit.text = shown;
    squeezed_objects_[i] = current_object_;
  }
  fit.scale = ratio;
  fit.overflows = overflows;
}

void ScenePainter::Picture(const std::string& picture, const std::string& fallback_name,
                           Colour c, const Rect& box) {
  auto it = pictures_.find(picture);
  if (it == pictures_.end()) {
    CachedPicture p;
    p.utf8 = EmojiUtf8(picture);
    p.available = !p.utf8.empty() && metrics_.PictureSize(p.utf8, p.w, p.h) && p.w > 0 && p.h > 0;
    it = pictures_.emplace(picture, std::move(p)).first;
  }
  CachedPicture& p = it->second;
  p.last_used = draw_count_;
  if (!p.available) {
    // No such picture here: a plain tile with the first letter of the object's name.
    Fill(box, {c.r * 0.85f, c.g * 0.75f, c.b * 0.6f, c.a}, std::min(box.w, box.h) * 0.15f);
    Label(FirstLetter(fallback_name), std::min(box.w, box.h) * 0.6f, true, TextAlign::Center,
             Colour::Rgb(60, 40, 25, c.a), box);
    return;
  }
  // Fit the glyph into the box, keeping its proportions.
  float k = std::min(box.w / p.w, box.h / p.h);
  Item item;
  item.kind = Item::Picture;
  item.dst = {box.x + (box.w - p.w * k) / 2, box.y + (box.h - p.h * k) / 2, p.w * k, p.h * k};
  item.clip = clip_;
  item.colour = Bytes(c);
  item.text = &p.utf8;
  item.order = order_;
  Push(item, std::hash<std::string>{}(p.utf8));
}

void ScenePainter::Trim() {
  auto trim = [this](auto& cache, std::size_t limit) {
    if (cache.size() <= limit) return;
    // Entries used in this drawing stay even when the cache remains over its limit, because items_
    // still points into them.
    std::erase_if(cache, [this](const auto& entry) { return entry.second.last_used < draw_count_; });
  };
  trim(layouts_, kLayoutCacheLimit);
  trim(pictures_, kPictureCacheLimit);
}

}  // namespace platform::paint
