/*
 * Turns a scene into a flat list of fills and texture copies, then paints that list, or just the
 * parts that differ from the previous one, with an SDL renderer. Draw walks the object tree
 * through DrawObject, whose helpers append to items_ under the current clip_ and order_; Damage
 * compares the old and new lists, and Paint replays the new one inside each changed region. Text
 * and emoji come from texture caches stamped with draw_count_. Items hold bare pointers to those
 * textures, so Trim may run only after painting.
 */
#include "platform/sdl/scene_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace platform::sdl {

namespace {

// Glyphs are rendered white so that Execute can tint one cached texture to any colour by
// multiplication.
constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr Colour kLetterbox = Colour::Rgb(24, 18, 14);
constexpr Colour kSliderTrack = Colour::Rgb(120, 72, 40, 0.30f);
constexpr Colour kSliderFill = Colour::Rgb(80, 150, 90);
constexpr Colour kFieldText = Colour::Rgb(40, 30, 20);
constexpr Colour kFieldPlaceholder = Colour::Rgb(150, 140, 130);
constexpr Colour kFieldFocus = Colour::Rgb(230, 120, 50);
constexpr Colour kFieldBorder = Colour::Rgb(190, 175, 160);
constexpr float kFieldPadding = 8;
constexpr Colour kScrollThumb = Colour::Rgb(60, 40, 25, 0.35f);
// More distinct textures than this and the ones the last drawing did not use are dropped.
constexpr std::size_t kTextCacheLimit = 800;
constexpr std::size_t kEmojiCacheLimit = 200;
constexpr std::size_t kFontLimit = 64;  // open faces (one per weight and pixel size)
constexpr int kEmojiFontSize = 109;

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// A disabled button and what it holds: the colour drained toward a light grey.
Colour Greyed(Colour c) {
  // The grey stays between 0.45 for black and 0.80 for white, so some contrast survives: pure red
  // has brightness 0.3 and becomes 0.555. Alpha is kept.
  float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  float g = 0.45f + 0.35f * lum;
  return {g, g, g, c.a};
}

// Rectangles that do not meet give one of zero size at a's corner, so callers test w and h before
// they use the result.
SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out{};
  if (!SDL_IntersectRect(&a, &b, &out)) out = {a.x, a.y, 0, 0};
  return out;
}

// The smallest whole-pixel rectangle that covers `r`: x 1.2 with width 2.5 ends at 3.7, so it
// becomes x 1 with width 3. Rounding outward keeps partly covered edge pixels inside clips and
// repaint regions.
SDL_Rect Outer(const SDL_FRect& r) {
  int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
  int x1 = static_cast<int>(std::ceil(r.x + r.w)), y1 = static_cast<int>(std::ceil(r.y + r.h));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Touching edges do not count as overlap. A clip of zero width can still pass when it lies inside
// `r`, so callers check the clip's size separately.
bool Overlaps(const SDL_FRect& r, const SDL_Rect& clip) {
  return r.x < clip.x + clip.w && r.x + r.w > clip.x && r.y < clip.y + clip.h &&
         r.y + r.h > clip.y;
}

// Expects a code point that EmojiUtf8 has already checked for range and surrogates. Each following
// byte carries six bits: 0x1F600 becomes F0 9F 98 80.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The first UTF-8 character of `s`, upper-cased when it is an ASCII letter.
std::string FirstLetter(const std::string& s) {
  // An empty name gives "?", so a fallback tile still shows something. The lead byte tells the
  // length of the character, and substr stops at the end of a string that is cut short.
  if (s.empty()) return "?";
  std::size_t n = 1;
  auto lead = static_cast<unsigned char>(s[0]);
  if (lead >= 0xF0) n = 4;
  else if (lead >= 0xE0) n = 3;
  else if (lead >= 0xC0) n = 2;
  std::string out = s.substr(0, n);
  if (n == 1 && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

int WrappedAlign(TextAlign a) {
  switch (a) {
    case TextAlign::Left: return TTF_WRAPPED_ALIGN_LEFT;
    case TextAlign::Right: return TTF_WRAPPED_ALIGN_RIGHT;
    case TextAlign::Center: break;
  }
  return TTF_WRAPPED_ALIGN_CENTER;
}

// Width of the widest word (runs between spaces and line breaks).
int LongestWord(TTF_Font* font, const std::string& text) {
  int widest = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(" \n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      int w = 0, h = 0;
      if (TTF_SizeUTF8(font, text.substr(start, end - start).c_str(), &w, &h) == 0)
        widest = std::max(widest, w);
    }
    // Steps past the separator, and past the end after the last word, which ends the loop. Runs of
    // separators give empty words, which are skipped.
    start = end + 1;
  }
  return widest;
}

// Identifies a texture by what it shows and not by its address. A text that was dropped from the
// cache and rendered again keeps its id, so Damage does not take it for a change.
uint64_t ContentId(const auto& key) {
  std::size_t h = std::hash<std::string>{}(key.text);
  for (int v : {static_cast<int>(key.bold), key.px, key.box_w, key.box_h, static_cast<int>(key.align)})
    h = h * 1000003u ^ static_cast<std::size_t>(v);
  return h;
}

}  // namespace

// Reads code points in hex, separated by "-", "_" or a space: "emoji:1f468-200d-1f373" gives three
// code points in one string. Any malformed part makes the whole result empty, which DrawPicture
// answers with a letter tile.
std::string EmojiUtf8(const std::string& picture) {
  constexpr std::string_view kPrefix = "emoji:";
  if (picture.compare(0, kPrefix.size(), kPrefix) != 0) return {};
  std::string out;
  std::size_t at = kPrefix.size();
  while (at < picture.size()) {
    std::size_t end = picture.find_first_of("-_ ", at);
    if (end == std::string::npos) end = picture.size();
    std::string hex = picture.substr(at, end - at);
    // At most six hex digits, all verified, so stoul can neither throw nor overflow the 32-bit
    // value.
    if (hex.empty() || hex.size() > 6 ||
        hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return {};
    auto cp = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    AppendUtf8(out, cp);
    if (end + 1 == picture.size()) return {};  // a separator with nothing after it
    at = end + 1;
  }
  return out;
}

TtfLibrary::TtfLibrary() {
  ok_ = TTF_Init() == 0;
  if (!ok_) std::fprintf(stderr, "tapkitchen: the font library failed: %s\n", TTF_GetError());
}

TtfLibrary::~TtfLibrary() {
  if (ok_) TTF_Quit();
}

ScenePainter::ScenePainter(SDL_Renderer* renderer) : renderer_(renderer) {
  if (!ttf_.ok()) return;
  // Opening one size is the test for the text font, and the face stays in fonts_. With sans_ok_
  // false, DrawText returns at once instead of trying the file again for each text.
  sans_ok_ = Font(false, 20) != nullptr;
  if (!sans_ok_) std::fprintf(stderr, "tapkitchen: no text font at %s: texts are not drawn\n", kSansPath);
  emoji_font_ = TTF_OpenFont(kEmojiPath, kEmojiFontSize);
  emoji_ok_ = emoji_font_ != nullptr;
  if (!emoji_ok_)
    std::fprintf(stderr, "tapkitchen: no emoji font at %s: pictures are drawn as letter tiles\n",
                 kEmojiPath);
}

// The textures belong to the renderer, so it must outlive the painter. The faces are closed in
// this body, before the member ttf_ is destroyed and shuts the font library down.
ScenePainter::~ScenePainter() {
  for (auto& [key, t] : text_cache_) SDL_DestroyTexture(t.texture);
  for (auto& [key, t] : emoji_cache_) SDL_DestroyTexture(t.texture);
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  if (emoji_font_) TTF_CloseFont(emoji_font_);
}

// Returns a cached face that the painter owns; callers must not close it. The size is clamped
// before the lookup, so requests for 2 and 4 pixels share one entry.
TTF_Font* ScenePainter::Font(bool bold, int px) {
  if (!ttf_.ok()) return nullptr;
  px = std::clamp(px, 4, 400);
  if (bold && bold_missing_) bold = false;
  auto it = fonts_.find({bold, px});
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(bold ? kSansBoldPath : kSansPath, px);
  if (!f) {
    if (!bold) return nullptr;
    bold_missing_ = true;  // the regular face stands in for the bold one
    // Once a bold face has failed to open, every bold request uses the regular entry of the same
    // size, so the missing file is not tried again. The recursion goes one level deep, as the
    // regular case returns null on failure.
    return Font(false, px);
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_[{bold, px}] = f;
  return f;
}

// Returns the regions it painted in output pixels, an empty list when nothing changed. An
// incremental drawing leaves all other pixels alone, so the target must still hold the previous
// picture.
std::vector<SDL_Rect> ScenePainter::Draw(const Scene& scene, int out_w, int out_h,
                                         const AdOverlay* overlay, bool incremental) {
  // Raised before any texture is looked up: the caches stamp textures with this number, and Trim
  // keeps those that carry the current one.
  ++draw_count_;
  squeezed_.clear();
  std::vector<Item> previous = std::move(items_);
  items_.clear();
  items_.reserve(previous.size() + 16);
  objects_seen_ = 0;

  Letterbox box = Letterbox::Fit(out_w, out_h);
  Xf xf{box.scale, box.offset_x, box.offset_y};
  SDL_Rect output{0, 0, out_w, out_h};
  SDL_Rect canvas = Intersect(Outer(xf.Map({0, 0, kCanvasWidth, kCanvasHeight})), output);
  canvas_ = canvas;
  clip_ = canvas;
  DrawObject(scene.root(), xf, canvas, false);
  if (overlay) {
    // The walk leaves clip_ at whatever its last object used, so the card needs the canvas clip
    // set again. A null object makes DrawText report squeezed card texts as "(ad card)".
    clip_ = canvas;
    current_object_ = nullptr;
    DrawOverlay(*overlay, xf);
  }

  std::vector<SDL_Rect> regions;
  // After a change of size the old items describe places in another picture, so comparing them
  // would be meaningless.
  bool whole = !incremental || out_w != last_w_ || out_h != last_h_;
  if (!whole) {
    regions = Damage(previous, items_);
    long long area = 0;
    for (const SDL_Rect& r : regions) area += static_cast<long long>(r.w) * r.h;
    // Above 60 percent of the output a single full repaint replaces the pieces: for 100 by 100
    // pixels, 6000 damaged pixels still go piecewise and 6001 do not. The sum is 64-bit so that
    // the multiplication cannot overflow.
    whole = area * 10 > static_cast<long long>(out_w) * out_h * 6;  // most of it: all of it
  }
  if (whole) regions = {output};
  last_w_ = out_w;
  last_h_ = out_h;
  for (const SDL_Rect& r : regions) Paint(r);
  SDL_RenderSetClipRect(renderer_, nullptr);
  Trim();
  return regions;
}

// Clears the region to the letterbox colour, then replays every item that touches it, in list
// order. Starting from a cleared ground matters for translucent items, which would otherwise blend
// over their own earlier pixels and grow darker or denser.
void ScenePainter::Paint(const SDL_Rect& region) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_RenderSetClipRect(renderer_, &region);
  SDL_SetRenderDrawColor(renderer_, Byte(kLetterbox.r), Byte(kLetterbox.g), Byte(kLetterbox.b), 255);
  SDL_RenderFillRect(renderer_, &region);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_Rect current = region;
  for (const Item& item : items_) {
    SDL_Rect clip = Intersect(item.clip, region);
    if (clip.w <= 0 || clip.h <= 0 || !Overlaps(item.dst, clip)) continue;
    // The renderer's clip is changed only when it differs from the last one set, as neighbouring
    // items often share a clip.
    if (!SDL_RectEquals(&clip, &current)) {
      SDL_RenderSetClipRect(renderer_, &clip);
      current = clip;
    }
    Execute(item);
  }
}

// Equal hashes mean "looks the same in the same place" to Damage, so whatever affects the pixels
// has to be mixed in. The texture pointer is left out because content stands for it.
uint64_t ScenePainter::Item::Hash() const {
  auto mix = [](uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
  };
  // Positions count in eighths of a pixel, so tiny float noise causes no repaint: 10.00 and 10.05
  // both give 80, while 10.1 gives 81.
  auto q = [](float v) { return static_cast<uint64_t>(static_cast<int64_t>(std::lround(v * 8))); };
  uint64_t h = static_cast<uint64_t>(kind);
  for (float v : {dst.x, dst.y, dst.w, dst.h, radius}) h = mix(h, q(v));
  for (int v : {clip.x, clip.y, clip.w, clip.h}) h = mix(h, static_cast<uint64_t>(v));
  h = mix(h, (uint64_t{colour.r} << 24) | (uint64_t{colour.g} << 16) | (uint64_t{colour.b} << 8) | colour.a);
  h = mix(h, content);
  return mix(h, order);
}

SDL_Rect ScenePainter::Item::Bounds() const { return Intersect(Outer(dst), clip); }

std::vector<SDL_Rect> ScenePainter::Damage(const std::vector<Item>& before,
                                           const std::vector<Item>& after) {
  // What was drawn and is no longer, and what is drawn now and was not, by content and place.
  std::unordered_map<uint64_t, int> old_counts;
  // Counts rather than a set, so duplicates are matched one to one: two equal items before and one
  // now leave one unmatched, and its place is repainted.
  for (const Item& i : before) ++old_counts[i.Hash()];
  std::unordered_map<uint64_t, int> new_counts;
  std::vector<SDL_Rect> rects;
  for (const Item& i : after) {
    uint64_t h = i.Hash();
    auto it = old_counts.find(h);
    if (it != old_counts.end() && it->second > 0) {
      --it->second;
      ++new_counts[h];
    } else {
      rects.push_back(i.Bounds());
    }
  }
  // Each item matched above cancels one old item here; the old ones left over have vanished, and
  // their bounds must be painted to uncover what lay beneath.
  for (const Item& i : before) {
    auto it = new_counts.find(i.Hash());
    if (it != new_counts.end() && it->second > 0) --it->second;
    else rects.push_back(i.Bounds());
  }
  // Merge overlapping or nearby rectangles; many small ones become their bounding box.
  std::erase_if(rects, [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; });
  // Starts over after each merge, because the larger rectangle may now reach others that it
  // missed. Each pass removes one rectangle, so the loop ends. The margin is 8 pixels: a box
  // ending at x 10 merges with one starting at 17, but not at 18.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t a = 0; a < rects.size() && !merged; ++a)
      for (std::size_t b = a + 1; b < rects.size() && !merged; ++b) {
        SDL_Rect grown{rects[a].x - 8, rects[a].y - 8, rects[a].w + 16, rects[a].h + 16};
        if (SDL_HasIntersection(&grown, &rects[b])) {
          SDL_UnionRect(&rects[a], &rects[b], &rects[a]);
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(b));
          merged = true;
        }
      }
  }
  if (rects.size() > 6) {
    SDL_Rect all = rects[0];
    for (const SDL_Rect& r : rects) SDL_UnionRect(&all, &r, &all);
    rects = {all};
  }
  return rects;
}

void ScenePainter::Execute(const Item& item) {
  if (item.kind == Item::Copy) {
    // Set for each copy, since one cached texture can serve several items with different colours
    // and SDL keeps the last tint on the texture.
    SDL_SetTextureColorMod(item.texture, item.colour.r, item.colour.g, item.colour.b);
    SDL_SetTextureAlphaMod(item.texture, item.colour.a);
    SDL_RenderCopyF(renderer_, item.texture, nullptr, &item.dst);
    return;
  }
  const SDL_FRect& r = item.dst;
  const SDL_Color& col = item.colour;
  // Opaque fills need no blending (much cheaper for the software renderer).
  bool opaque = col.a == 255;
  if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  if (item.radius < 1) {
    SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
    SDL_RenderFillRectF(renderer_, &r);
  } else {
    // A fan around the centre through the four corner arcs.
    constexpr int kSteps = 8;
    const float radius = item.radius;
    // Nine points on each of four corners plus the centre make 37 vertices; the 36 rim points give
    // 36 triangles and 108 indices. Both arrays are exactly that large, so changes to the loops
    // must keep to these sizes.
    SDL_Vertex v[4 * (kSteps + 1) + 1];
    int idx[3 * 4 * (kSteps + 1)];
    int nv = 0, ni = 0;
    v[nv++] = {{r.x + r.w / 2, r.y + r.h / 2}, col, {0, 0}};
    const float cx[4] = {r.x + r.w - radius, r.x + radius, r.x + radius, r.x + r.w - radius};
    const float cy[4] = {r.y + radius, r.y + radius, r.y + r.h - radius, r.y + r.h - radius};
    for (int corner = 0; corner < 4; ++corner)
      for (int i = 0; i <= kSteps; ++i) {
        // Angles run from 0 degrees at the right, with the sine subtracted because y grows
        // downward. Corner 0 is therefore the top right, and cx and cy must list the corners in
        // the order top right, top left, bottom left, bottom right.
        float a = (corner * 90.0f + 90.0f * i / kSteps) * 3.14159265f / 180.0f;
        v[nv++] = {{cx[corner] + radius * std::cos(a), cy[corner] - radius * std::sin(a)}, col, {0, 0}};
      }
    int n = nv - 1;
    for (int i = 1; i <= n; ++i) {
      idx[ni++] = 0;
      idx[ni++] = i;
      // The last triangle closes the fan by returning to rim point 1.
      idx[ni++] = i == n ? 1 : i + 1;
    }
    SDL_RenderGeometry(renderer_, nullptr, v, nv, idx, ni);
  }
  // Paint sets blending once for all its items, so an opaque fill has to put it back for the
  // translucent ones that follow.
  if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Queues an object's components, then its children, so children lie above their parent. Transform,
// clip and disabled state are passed by value: they reach the whole subtree without leaking to
// siblings. An inactive object hides its subtree and takes no order number.
void ScenePainter::DrawObject(const GameObject& obj, Xf xf, SDL_Rect clip, bool disabled) {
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
  SDL_FRect box = xf.Map(world);
  if (auto* button = obj.GetComponent<Button>(); button && !button->interactable()) disabled = true;

  // Skips just the object's own components; the children are still visited, since they may lie
  // outside their parent's box.
  if (Overlaps(box, clip) && clip.w > 0 && clip.h > 0) {
    for (const auto& comp : obj.components()) {
      const Component* c = comp.get();
      if (auto* image = dynamic_cast<const Image*>(c)) {
        Colour col = disabled ? Greyed(image->colour()) : image->colour();
        if (col.a <= 0) continue;
        if (image->picture().empty())
          FillRect(box, col, image->corner_radius * xf.s);
        else
          DrawPicture(image->picture(), obj.name(), col, box);
      } else if (auto* text = dynamic_cast<const Text*>(c)) {
        Colour col = text->colour();
        if (disabled) col.a *= 0.7f;
        DrawText(text->text(), text->size() * xf.s, text->bold, text->align, col, box);
      } else if (auto* slider = dynamic_cast<const Slider*>(c)) {
        float radius = box.h / 2;
        FillRect(box, kSliderTrack, radius);
        float frac = slider->maxValue() > 0 ? slider->value() / slider->maxValue() : 0;
        // Must come before the clamp, which lets NaN through.
        if (!std::isfinite(frac)) frac = 0;
        frac = std::clamp(frac, 0.0f, 1.0f);
        if (frac > 0) {
          // The fill is at least as wide as it is high, so its round ends keep their shape: 1
          // percent of a 200 by 20 track is drawn 20 wide and not 2. Zero draws no fill at all.
          SDL_FRect fill{box.x, box.y, std::max(box.w * frac, std::min(box.w, box.h)), box.h};
          FillRect(fill, disabled ? Greyed(kSliderFill) : kSliderFill, radius);
        }
      } else if (auto* field = dynamic_cast<const InputField*>(c)) {
        OutlineRect(box, field->focused ? kFieldFocus : kFieldBorder,
                    (field->focused ? 3.0f : 1.5f) * xf.s);
        float pad = kFieldPadding * xf.s;
        SDL_FRect inner{box.x + pad, box.y, std::max(0.0f, box.w - 2 * pad), box.h};
        bool empty = field->text().empty();
        // The size is 22 canvas units or 55 percent of the box height, whichever is smaller. At
        // scale 2 a box 60 pixels high is 30 units, giving 16.5 units or 33 pixels.
        DrawText(empty ? field->placeholder : field->text(), std::min(22.0f, box.h * 0.55f / xf.s) * xf.s,
                 false, TextAlign::Left, empty ? kFieldPlaceholder : kFieldText, inner);
        if (field->focused) {
          // A caret at the end of the text.
          float caret_x = inner.x;
          if (!empty && sans_ok_) {
            int w = 0, h = 0;
            // Repeats the size formula of the DrawText call above; the two must change together,
            // or the caret drifts away from the text's end.
            int px = static_cast<int>(std::lround(std::min(22.0f, box.h * 0.55f / xf.s) * xf.s));
            if (TTF_Font* f = Font(false, px); f && TTF_SizeUTF8(f, field->text().c_str(), &w, &h) == 0)
              caret_x += std::min(static_cast<float>(w), inner.w);
          }
          FillRect({caret_x + 1, box.y + box.h * 0.2f, std::max(1.0f, 2 * xf.s), box.h * 0.6f},
                   kFieldText, 0);
        }
      }
    }
  }

  if (obj.children().empty()) return;
  SDL_Rect child_clip = clip;
  if (obj.clips_children) {
    child_clip = Intersect(clip, Outer(box));
    if (child_clip.w <= 0 || child_clip.h <= 0) return;
  }
  for (const auto& child : obj.children()) DrawObject(*child, xf, child_clip, disabled);
  // The children have overwritten clip_. The thumb needs this object's own clip and not
  // child_clip, because it can stand just outside the box.
  clip_ = clip;
  if (auto* view = obj.GetComponent<ScrollView>()) DrawScrollThumb(*view, box);
}

void ScenePainter::DrawScrollThumb(const ScrollView& view, const SDL_FRect& box) {
  // A thin thumb at the right edge shows that the list scrolls and where it stands.
  float view_h = view.gameObject().rect().h;
  float content_h = view.ContentHeight();
  // Content that fits gets no thumb, and this test also keeps the divisor for the position below
  // above 1.
  if (view_h <= 0 || content_h <= view_h + 1) return;
  float k = box.h / view_h;  // pixels per canvas unit here
  // Thumb to track is as view to content, but at least 24 canvas units. With view 400, content
  // 1600 and a box of 800 pixels the thumb is 200 and travels 600; offset 600 is half of the 1200
  // that can scroll, so it sits 300 down.
  float thumb_h = std::max(box.h * view_h / content_h, 24 * k);
  float travel = box.h - thumb_h;
  float at = std::clamp(view.offset() / (content_h - view_h), 0.0f, 1.0f);
  // Just right of the list when the canvas has room there, else along its inner edge.
  float x = box.x + box.w + 3 * k;
  if (x + 4 * k > canvas_.x + canvas_.w) x = box.x + box.w - 7 * k;
  SDL_FRect thumb{x, box.y + travel * at, 4 * k, thumb_h};
  FillRect(thumb, kScrollThumb, 2 * k);
}

// Queued after the scene, so the card lies above everything. The coordinates are canvas units that
// xf turns into pixels, and the veil stops at the canvas edge because clip_ does.
void ScenePainter::DrawOverlay(const AdOverlay& card, const Xf& xf) {
  const Colour ink = Colour::Rgb(60, 40, 25);
  FillRect(xf.Map({0, 0, kCanvasWidth, kCanvasHeight}), {0.05f, 0.04f, 0.03f, 0.85f}, 0);
  Rect panel{40, 180, 460, 680};
  FillRect(xf.Map(panel), Colour::Rgb(255, 248, 235), 22 * xf.s);
  FillRect(xf.Map({panel.x + 20, panel.y + 20, 64, 30}), Colour::Rgb(250, 200, 60), 8 * xf.s);
  DrawText("AD", 18 * xf.s, true, TextAlign::Center, ink, xf.Map({panel.x + 20, panel.y + 20, 64, 30}));
  DrawText(card.title, 34 * xf.s, true, TextAlign::Center, ink,
           xf.Map({panel.x + 30, panel.y + 70, panel.w - 60, 60}));
  DrawText(card.caption, 24 * xf.s, false, TextAlign::Center, ink,
           xf.Map({panel.x + 30, panel.y + 150, panel.w - 60, 140}));
  if (card.seconds_left > 0) {
    Rect dial{kCanvasWidth / 2 - 50, panel.y + 330, 100, 100};
    FillRect(xf.Map(dial), card.rewarded ? Colour::Rgb(80, 150, 90) : Colour::Rgb(230, 120, 50),
             50 * xf.s);
    // Rounded up, so 4.2 seconds read "5" and the last fraction reads "1"; at zero the dial is
    // gone. Its radius is half its side, which makes it a circle.
    DrawText(std::to_string(static_cast<int>(std::ceil(card.seconds_left))), 44 * xf.s, true,
             TextAlign::Center, Colour::White(), xf.Map(dial));
  }
  if (!card.rewarded) {
    // Any click closes an interstitial: a close mark says so without words.
    Rect mark{panel.x + panel.w - 64, panel.y + 20, 44, 44};
    FillRect(xf.Map(mark), Colour::Rgb(120, 72, 40), 22 * xf.s);
    DrawText("×", 30 * xf.s, true, TextAlign::Center, Colour::White(), xf.Map(mark));
  }
  if (card.skip_button.w > 0 && card.skip_button.h > 0) {
    FillRect(xf.Map(card.skip_button), Colour::Rgb(120, 72, 40), 12 * xf.s);
    DrawText(card.skip_caption, 24 * xf.s, true, TextAlign::Center, Colour::White(),
             xf.Map(card.skip_button));
  }
}

// Queues a fill and paints nothing yet. Empty or fully transparent ones are dropped, so callers
// may pass sizes that came out negative, as OutlineRect does for very low boxes.
void ScenePainter::FillRect(const SDL_FRect& r, Colour c, float radius) {
  if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
  Item item;
  item.kind = Item::Fill;
  item.dst = r;
  item.clip = clip_;
  item.colour = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
  // Limited to half the shorter side, so corner arcs cannot cross: radius 30 on a 200 by 20 box
  // becomes 10.
  item.radius = std::min({radius, r.w / 2, r.h / 2});
  item.order = order_;
  items_.push_back(item);
}

void ScenePainter::OutlineRect(const SDL_FRect& r, Colour c, float t) {
  t = std::max(1.0f, t);
  FillRect({r.x, r.y, r.w, t}, c, 0);
  FillRect({r.x, r.y + r.h - t, r.w, t}, c, 0);
  // The sides fit between the top and bottom bars, so a translucent colour is not laid twice over
  // the corners.
  FillRect({r.x, r.y + t, t, r.h - 2 * t}, c, 0);
  FillRect({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c, 0);
}

// Finds or renders the text for one box. The key holds size, box and alignment because all of them
// shape the result. The pointer leads into the cache and is null when no face opens or rendering
// fails; such failures are not stored.
const ScenePainter::TextTexture* ScenePainter::TextFor(const TextKey& key) {
  auto it = text_cache_.find(key);
  if (it != text_cache_.end()) {
    it->second.last_used = draw_count_;
    return &it->second;
  }
  const std::string& text = key.text;
  bool breaks = text.find_first_of(" \n") != std::string::npos;
  bool newline = text.find('\n') != std::string::npos;
  int px = key.px;
  // The floor is a third of the asked size, but at least 6. A text asked for below 6 is already at
  // its last step, so it is tried once at its own size and never enlarged.
  const int min_px = std::max(6, key.px / 3);
  SDL_Surface* surface = nullptr;
  // Largest size first: one line if it fits, else wrapped at words, else a smaller size.
  while (!surface) {
    TTF_Font* font = Font(key.bold, px);
    if (!font) return nullptr;
    bool last = px <= min_px;
    int w = 0, h = 0;
    if (!newline && TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 && w <= key.box_w &&
        TTF_FontHeight(font) <= key.box_h * 1.2f) {
      surface = TTF_RenderUTF8_Blended(font, text.c_str(), kWhite);
      break;
    }
    // Wrapping is tried only when the widest word fits the box; otherwise the text shrinks, so
    // words are not split in the middle.
    if (breaks && LongestWord(font, text) <= key.box_w) {
      // The alignment is a setting on the shared face, so it must be set again before each wrapped
      // rendering.
      TTF_SetFontWrappedAlign(font, WrappedAlign(key.align));
      surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), kWhite,
                                               static_cast<uint32_t>(std::max(1, key.box_w)));
      // At the smallest size a wrapped text is taken even when it is too tall. Otherwise the
      // surface is freed and the next size tried.
      if (surface && (surface->h <= key.box_h * 1.1f || last)) break;
      SDL_FreeSurface(surface);
      surface = nullptr;
    }
    if (last) {
      // Nothing fits: the smallest size, on one line (clipped by the box's neighbours).
      if (newline) {
        TTF_SetFontWrappedAlign(font, WrappedAlign(key.align));
        surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), kWhite, 0);
      } else {
        surface = TTF_RenderUTF8_Blended(font, text.c_str(), kWhite);
      }
      break;
    }
    // Shrinks by a twelfth but at least one pixel, and lands exactly on min_px, so the loop always
    // reaches its last step: 30 goes to 28, 26, 24, 22, 21 and on down to 10.
    px = std::max(min_px, px - std::max(1, px / 12));
  }
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  TextTexture t{texture, surface->w, surface->h, draw_count_, ContentId(key)};
  // Stored with the texture, so DrawText can report a squeezed text on every drawing, including
  // those served from the cache.
  t.px = px;
  t.overflows = surface->w > key.box_w + 1 || surface->h > key.box_h * 1.2f;
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return &text_cache_.emplace(key, t).first->second;
}

void ScenePainter::DrawText(const std::string& text, float size_px, bool bold, TextAlign align,
                            Colour c, const SDL_FRect& box) {
  if (text.empty() || !sans_ok_ || c.a <= 0 || box.w < 1 || box.h < 1) return;
  // Whole pixels in the key let tiny changes of the box reuse a texture. The width is rounded down
  // so that text does not run over it; the height is rounded up.
  TextKey key{text, bold, static_cast<int>(std::lround(size_px)), static_cast<int>(box.w),
              static_cast<int>(std::ceil(box.h)), align};
  const TextTexture* t = TextFor(key);
  if (!t) return;
  if (t->overflows || t->px < key.px) {
    // The share of the asked size that was reached: 30 asked and 24 drawn gives 0.8.
    float ratio = key.px > 0 ? static_cast<float>(t->px) / key.px : 1;
    squeezed_.push_back({current_object_ ? current_object_->Path() : "(ad card)", text, ratio,
                         t->overflows});
  }
  float x = box.x;
  if (align == TextAlign::Center) x = box.x + (box.w - t->w) / 2;
  else if (align == TextAlign::Right) x = box.x + box.w - t->w;
  float y = box.y + (box.h - t->h) / 2;
  // Whole pixels: text is drawn at its own size, never resampled.
  SDL_FRect dst{std::round(x), std::round(y), static_cast<float>(t->w), static_cast<float>(t->h)};
  Copy(t->texture, t->content, dst, c);
}

void ScenePainter::Copy(SDL_Texture* texture, uint64_t content, const SDL_FRect& dst, Colour c) {
  Item item;
  item.kind = Item::Copy;
  item.dst = dst;
  item.clip = clip_;
  item.colour = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
  item.texture = texture;
  item.content = content;
  item.order = order_;
  items_.push_back(item);
}

// Failures are cached too, as an entry with a null texture, so an emoji that cannot be drawn is
// not looked up in the font again on each drawing. Callers see null in both cases.
const ScenePainter::TextTexture* ScenePainter::EmojiFor(const std::string& utf8) {
  auto it = emoji_cache_.find(utf8);
  if (it != emoji_cache_.end()) {
    it->second.last_used = draw_count_;
    return it->second.texture ? &it->second : nullptr;
  }
  TextTexture t{nullptr, 0, 0, draw_count_, std::hash<std::string>{}("emoji:" + utf8)};
  // The first code point must be in the font, or the picture falls back to a letter tile.
  Uint32 first = 0;
  {
    auto b = reinterpret_cast<const unsigned char*>(utf8.data());
    if (b[0] >= 0xF0 && utf8.size() >= 4)
      first = ((b[0] & 0x07u) << 18) | ((b[1] & 0x3Fu) << 12) | ((b[2] & 0x3Fu) << 6) | (b[3] & 0x3Fu);
    else if (b[0] >= 0xE0 && utf8.size() >= 3)
      first = ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
    else if (b[0] >= 0xC0 && utf8.size() >= 2)
      first = ((b[0] & 0x1Fu) << 6) | (b[1] & 0x3Fu);
    else
      first = b[0];
  }
  if (emoji_font_ && TTF_GlyphIsProvided32(emoji_font_, first)) {
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(emoji_font_, utf8.c_str(), kWhite)) {
      t.texture = SDL_CreateTextureFromSurface(renderer_, s);
      t.w = s->w;
      t.h = s->h;
      SDL_FreeSurface(s);
      if (t.texture) {
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        // Emoji are rendered at one fixed size and scaled to their box, unlike text, so they need
        // smooth sampling.
        SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
      }
    }
  }
  auto& slot = emoji_cache_.emplace(utf8, t).first->second;
  return slot.texture ? &slot : nullptr;
}

void ScenePainter::DrawPicture(const std::string& picture, const std::string& fallback_name,
                               Colour c, const SDL_FRect& box) {
  std::string utf8 = EmojiUtf8(picture);
  const TextTexture* t = utf8.empty() ? nullptr : EmojiFor(utf8);
  if (!t) {
    // No such picture here: a plain tile with the first letter of the object's name.
    FillRect(box, {c.r * 0.85f, c.g * 0.75f, c.b * 0.6f, c.a}, std::min(box.w, box.h) * 0.15f);
    DrawText(FirstLetter(fallback_name), std::min(box.w, box.h) * 0.6f, true, TextAlign::Center,
             Colour::Rgb(60, 40, 25, c.a), box);
    return;
  }
  // Fit the glyph into the box, keeping its proportions.
  float k = std::min(box.w / t->w, box.h / t->h);
  SDL_FRect dst{box.x + (box.w - t->w * k) / 2, box.y + (box.h - t->h * k) / 2, t->w * k, t->h * k};
  Copy(t->texture, t->content, dst, c);
}

// Renders anew on each call, outside the cache and without the renderer. The caller owns the
// surface and must free it; null means no valid emoji name, no font or a failed rendering.
SDL_Surface* ScenePainter::PictureSurface(const std::string& picture) {
  std::string utf8 = EmojiUtf8(picture);
  if (utf8.empty() || !emoji_font_) return nullptr;
  return TTF_RenderUTF8_Blended(emoji_font_, utf8.c_str(), kWhite);
}

void ScenePainter::Trim() {
  auto trim = [this](auto& cache, std::size_t limit) {
    if (cache.size() <= limit) return;
    for (auto it = cache.begin(); it != cache.end();) {
      // Textures of the current drawing stay even beyond the limit, so a scene that uses more than
      // the limit does not render everything again each time.
      if (it->second.last_used < draw_count_) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = cache.erase(it);
      } else {
        ++it;
      }
    }
  };
  trim(text_cache_, kTextCacheLimit);
  trim(emoji_cache_, kEmojiCacheLimit);
  if (fonts_.size() > kFontLimit) {
    // Closing every face is possible here because cached textures hold their own pixels, and Font
    // reopens a face when it is next asked for. The emoji face is held apart and stays open.
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
    fonts_.clear();
  }
}

Letterbox Letterbox::Fit(int out_w, int out_h) {
  Letterbox b;
  // The smaller ratio makes the whole canvas fit, with bars along the other direction. An output
  // without area would give scale 0, which becomes 1 so that later divisions by the scale hold.
  // Offsets are floored to start the canvas on a whole pixel.
  b.scale = std::min(out_w / kCanvasWidth, out_h / kCanvasHeight);
  if (!(b.scale > 0)) b.scale = 1;
  b.offset_x = std::floor((out_w - kCanvasWidth * b.scale) / 2);
  b.offset_y = std::floor((out_h - kCanvasHeight * b.scale) / 2);
  return b;
}

Pixels::Rgba Pixels::AtCanvas(float x, float y) const {
  int px = std::clamp(static_cast<int>(x * scale), 0, width - 1);
  int py = std::clamp(static_cast<int>(y * scale), 0, height - 1);
  return At(px, py);
}

}  // namespace platform::sdl
