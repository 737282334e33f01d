// The desktop sink leaves out a region's background fill when the first thing drawn in it is an
// opaque square fill that covers the whole region. Whatever comes first, the pixels must be
// those of the background drawn and then the primitive.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "platform/paint/emoji_name.h"
#include "platform/sdl/sdl_paint_sink.h"
#include "support/software_output.h"

namespace {

using platform::paint::PixelRect;
using platform::paint::Rgba8;
using platform::sdl::SdlPaintSink;
using testing_support::SoftwareOutput;

constexpr Rgba8 kOld{1, 2, 3, 255}, kBack{10, 20, 30, 255}, kRed{200, 0, 0, 255};
constexpr uint32_t kOldPx = 0x010203, kBackPx = 0x0A141E, kRedPx = 0xC80000;

TEST(SdlPaintSink, ARegionsFirstFillGivesThePixelsOfTheBackgroundAndThenTheFill) {
  ::unsetenv("DISPLAY");
  const PixelRect region{10, 10, 20, 20};
  struct Case {
    const char* what;
    platform::Rect fill;
    Rgba8 colour;
    float radius;
    PixelRect clip;   // empty: the region itself
    uint32_t corner;  // the region's top-left pixel afterwards
  };
  const Case cases[] = {
      {"an opaque fill over all of it", {0, 0, 40, 40}, kRed, 0, {}, kRedPx},
      {"exactly the region", {10, 10, 20, 20}, kRed, 0, {}, kRedPx},
      {"one pixel short", {11, 10, 19, 20}, kRed, 0, {}, kBackPx},
      {"starting inside the first pixel", {10.6f, 10.6f, 19.4f, 19.4f}, kRed, 0, {}, 0},
      {"short of the far edge by a fraction", {10, 10, 19.6f, 19.6f}, kRed, 0, {}, 0},
      {"over it with fractions", {9.4f, 9.4f, 20.7f, 20.7f}, kRed, 0, {}, 0},
      {"rounded corners", {10, 10, 20, 20}, kRed, 6, {}, kBackPx},
      {"translucent", {0, 0, 40, 40}, {200, 0, 0, 128}, 0, {}, 0},
      {"drawn under a narrower clip", {0, 0, 40, 40}, kRed, 0, {20, 10, 10, 20}, kBackPx},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same primitives, and in `reference` a text of nothing first, which always has the
    // background drawn before it.
    SoftwareOutput out(40, 40), reference(40, 40);
    for (SoftwareOutput* o : {&out, &reference}) {
      SdlPaintSink sink(o->renderer);
      sink.BeginRegion({0, 0, 40, 40}, kOld);  // what the output held before
      sink.EndFrame();
      sink.BeginRegion(region, kBack);
      if (!c.clip.empty()) sink.Clip(c.clip);
      if (o == &reference) sink.Text("", false, 8, 10, 10, kRed);
      sink.Fill(c.fill, c.colour, c.radius);
      sink.EndFrame();
    }
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(out.At(x, y), reference.At(x, y)) << x << "," << y;
    if (c.corner) {
      EXPECT_EQ(out.At(10, 10), c.corner);
    }
    EXPECT_EQ(out.At(5, 5), kOldPx) << "outside the region nothing changed";
  }
}

TEST(SdlPaintSink, ARegionWithNothingDrawnOrOnlyTextStillGetsItsBackground) {
  ::unsetenv("DISPLAY");
  SoftwareOutput out(40, 40);
  SdlPaintSink sink(out.renderer);
  sink.BeginRegion({0, 0, 40, 40}, kOld);
  sink.BeginRegion({0, 0, 10, 10}, kBack);  // nothing drawn in it
  sink.BeginRegion({20, 20, 10, 10}, kBack);
  sink.Text("x", false, 8, 20, 20, kRed);   // text first: the background comes before it
  sink.Fill({0, 0, 40, 40}, kRed, 0);
  sink.EndFrame();
  EXPECT_EQ(out.At(5, 5), kBackPx);
  EXPECT_EQ(out.At(25, 25), kRedPx);
  EXPECT_EQ(out.At(35, 5), kOldPx);
}

// A hit pulse draws the product's picture at a new size in most of its frames. The sizes drawn
// long ago are let go, and a size let go and drawn again is scaled anew: it must be the same
// picture as the first time, and those a frame drew are all there when the frame is presented.
TEST(SdlPaintSink, PicturesDrawnAtManySizesAreLetGoAndDrawnAgainTheSame) {
  ::unsetenv("DISPLAY");
  const std::string cook = platform::paint::EmojiUtf8("emoji:1F373");
  const std::string bread = platform::paint::EmojiUtf8("emoji:1F35E");
  SoftwareOutput first(600, 300), again(600, 300);
  {
    SdlPaintSink sink(first.renderer);
    ASSERT_TRUE(sink.have_emoji_font()) << "the emoji font is at " << platform::sdl::kEmojiPath;
    sink.BeginRegion({0, 0, 600, 300}, kBack);
    sink.Picture(cook, {0, 0, 300, 300}, {255, 255, 255, 255});
    sink.Picture(bread, {300, 0, 300, 300}, {255, 255, 255, 255});
    sink.EndFrame();
  }
  SdlPaintSink sink(again.renderer);
  sink.BeginRegion({0, 0, 600, 300}, kBack);
  sink.Picture(cook, {0, 0, 300, 300}, {255, 255, 255, 255});
  sink.EndFrame();
  // Two pulses of thirty frames each, a new size every frame: far more pixels than are kept.
  for (const std::string* picture : {&cook, &bread})
    for (int px = 270; px < 300; ++px) {
      sink.BeginRegion({0, 0, 600, 300}, kBack);
      sink.Picture(*picture, {0, 0, float(px), float(px)}, {255, 255, 255, 255});
      sink.EndFrame();
    }
  EXPECT_LT(sink.cached_textures(), 30u) << "the sizes not drawn lately were let go";
  sink.BeginRegion({0, 0, 600, 300}, kBack);
  sink.Picture(cook, {0, 0, 300, 300}, {255, 255, 255, 255});
  sink.Picture(bread, {300, 0, 300, 300}, {255, 255, 255, 255});
  sink.EndFrame();
  EXPECT_EQ(again.DifferentPixels(first), 0);
  EXPECT_NE(again.At(150, 150), kBackPx) << "the picture is drawn";
}

// A picture's scaled copy keeps only the box around its pixels that are not wholly transparent.
// Drawn so, it must give the pixels of the whole scaled picture drawn at its place: nothing
// shifted, no row or column of the picture's edge lost, under a clip and translucent alike.
TEST(SdlPaintSink, APictureIsDrawnAsItsWholeScaledCopyWouldBe) {
  ::unsetenv("DISPLAY");
  struct Case {
    const char* what;
    const char* picture;
    SDL_Rect at;
    Rgba8 colour;
    SDL_Rect clip;  // empty: none
  };
  const Case cases[] = {
      {"the pan, large", "emoji:1F373", {20, 10, 231, 217}, {255, 255, 255, 255}, {}},
      {"bread, small and translucent", "emoji:1F35E", {7, 33, 41, 38}, {255, 255, 255, 140}, {}},
      {"a carrot, tinted, cut by a clip", "emoji:1F955", {60, 40, 150, 150}, {250, 200, 120, 255},
       {0, 0, 140, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoftwareOutput drawn(280, 240), expected(280, 240);
    SdlPaintSink sink(drawn.renderer);
    ASSERT_TRUE(sink.have_emoji_font()) << "the emoji font is at " << platform::sdl::kEmojiPath;
    const bool clipped = c.clip.w > 0;
    sink.BeginRegion({0, 0, 280, 240}, kBack);
    if (clipped) sink.Clip({c.clip.x, c.clip.y, c.clip.w, c.clip.h});
    sink.Picture(platform::paint::EmojiUtf8(c.picture),
                 {float(c.at.x), float(c.at.y), float(c.at.w), float(c.at.h)}, c.colour);
    sink.EndFrame();

    // The whole picture scaled to its size and copied there.
    SDL_Surface* glyph = sink.PictureSurface(c.picture);
    ASSERT_NE(glyph, nullptr);
    SDL_Surface* source = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(glyph);
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, c.at.w, c.at.h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    ASSERT_EQ(SDL_SoftStretchLinear(source, nullptr, scaled, nullptr), 0);
    SDL_Texture* t = SDL_CreateTextureFromSurface(expected.renderer, scaled);
    SDL_FreeSurface(source);
    SDL_FreeSurface(scaled);
    SDL_SetRenderDrawColor(expected.renderer, kBack.r, kBack.g, kBack.b, 255);
    SDL_RenderClear(expected.renderer);
    if (clipped) SDL_RenderSetClipRect(expected.renderer, &c.clip);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t, c.colour.r, c.colour.g, c.colour.b);
    SDL_SetTextureAlphaMod(t, c.colour.a);
    SDL_RenderCopy(expected.renderer, t, nullptr, &c.at);
    EXPECT_EQ(drawn.DifferentPixels(expected), 0);
    EXPECT_NE(drawn.At(c.at.x + c.at.w / 2, c.at.y + c.at.h / 2), kBackPx) << "the picture is drawn";
    SDL_DestroyTexture(t);
  }
}

// A large rounded panel is drawn in pieces (corners, and tiles of its one-coloured inside) so that
// its pixels need not be held whole. Drawn so, it must be a small panel's corners in its own
// corners and that panel's inside everywhere else: no gap, no seam blended twice, no corner
// misplaced, also under a clip that cuts through the pieces.
TEST(SdlPaintSink, ALargeRoundedPanelIsASmallOnesCornersAndInside) {
  ::unsetenv("DISPLAY");
  struct Case {
    const char* what;
    int w, h;
    float radius;
    Rgba8 colour;
    PixelRect clip;  // empty: none
  };
  const Case cases[] = {
      {"opaque, wide", 400, 90, 12, kRed, {}},
      {"translucent, tall", 120, 300, 6, {200, 120, 40, 128}, {}},
      {"a quarter-pixel radius, barely translucent", 333, 211, 15.75f, {30, 90, 200, 254}, {}},
      {"the inside one pixel across", 200, 2 * 10 + 1, 10, {250, 190, 40, 200}, {}},
      {"under a clip through corners and tiles", 400, 300, 12, {200, 120, 40, 128},
       {100, 5, 150, 310}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int x0 = 7, y0 = 9;
    const int k = static_cast<int>(std::ceil(c.radius));
    const int s = 2 * k + 1;  // small: drawn whole
    SoftwareOutput big(420, 330), small(420, 330);
    {
      SdlPaintSink sink(big.renderer);
      sink.BeginRegion({0, 0, 420, 330}, kBack);
      if (!c.clip.empty()) sink.Clip(c.clip);
      sink.Fill({float(x0), float(y0), float(c.w), float(c.h)}, c.colour, c.radius);
      sink.EndFrame();
    }
    {
      SdlPaintSink sink(small.renderer);
      sink.BeginRegion({0, 0, 420, 330}, kBack);
      // At the big one's corners, each place once (a translucent one drawn twice would differ).
      std::set<std::pair<int, int>> at;
      for (int cx : {x0, x0 + c.w - s})
        for (int cy : {y0, y0 + c.h - s}) at.insert({cx, cy});
      for (auto [cx, cy] : at)
        sink.Fill({float(cx), float(cy), float(s), float(s)}, c.colour, c.radius);
      sink.EndFrame();
    }
    const uint32_t inside = small.At(x0 + s / 2, y0 + s / 2);
    ASSERT_NE(inside, kBackPx);
    int wrong = 0;
    for (int y = 0; y < 330; ++y)
      for (int x = 0; x < 420; ++x) {
        const bool in = x >= x0 && x < x0 + c.w && y >= y0 && y < y0 + c.h;
        const bool clipped = !c.clip.empty() && !(x >= c.clip.x && x < c.clip.x + c.clip.w &&
                                                  y >= c.clip.y && y < c.clip.y + c.clip.h);
        const bool corner = (x < x0 + k || x >= x0 + c.w - k) && (y < y0 + k || y >= y0 + c.h - k);
        const uint32_t want = !in || clipped ? kBackPx : corner ? small.At(x, y) : inside;
        if (big.At(x, y) != want && ++wrong < 5) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// Each weight has one face, set to the size each text asks for. A text measured and drawn after
// others at other sizes and weights must measure as a face opened at its own size measures it,
// and look as it does from a painter that drew nothing else.
TEST(SdlPaintSink, TextIsTheSameWhateverSizesCameBefore) {
  ::unsetenv("DISPLAY");
  struct Line {
    const char* text;
    bool bold;
    int px;
  };
  const Line lines[] = {{"Tap Kitchen 123", false, 20}, {"1.25K", true, 34},
                        {"Level 7", true, 22},          {"Orders", false, 15},
                        {"Level 7", true, 23},          {"Tap Kitchen 123", false, 48}};
  SoftwareOutput shared(300, 80);
  SdlPaintSink sink(shared.renderer);
  ASSERT_TRUE(sink.HasText()) << "the text font is at " << platform::sdl::kSansPath;
  for (int round = 0; round < 2; ++round)
    for (const Line& line : lines) {
      SCOPED_TRACE(std::string(line.text) + " at " + std::to_string(line.px) +
                   (line.bold ? " bold" : ""));
      SoftwareOutput alone(300, 80);
      SdlPaintSink own(alone.renderer);
      const char* path = line.bold ? platform::sdl::kSansBoldPath : platform::sdl::kSansPath;
      TTF_Font* fresh = TTF_OpenFont(path, line.px);
      ASSERT_NE(fresh, nullptr);
      TTF_SetFontHinting(fresh, TTF_HINTING_LIGHT);
      int w = 0, h = 0;
      ASSERT_EQ(TTF_SizeUTF8(fresh, line.text, &w, &h), 0);
      const float width = static_cast<float>(w), height = static_cast<float>(TTF_FontHeight(fresh));
      TTF_CloseFont(fresh);
      EXPECT_GT(width, 0);
      EXPECT_EQ(sink.TextWidth(line.text, line.bold, line.px), width);
      EXPECT_EQ(sink.LineHeight(line.bold, line.px), height);
      for (auto [s, out] : {std::pair{&sink, &shared}, std::pair{&own, &alone}}) {
        s->BeginRegion({0, 0, 300, 80}, kBack);
        s->Text(line.text, line.bold, line.px, 3, 2, {250, 250, 250, 255});
        s->EndFrame();
      }
      EXPECT_EQ(shared.DifferentPixels(alone), 0);
    }
}

// Only the last picture decoded is kept, and decoding empties the emoji font's own cache; a
// picture decoded again after others (and after the window's icon was made) must come out the
// same, at a size never drawn before as at one kept.
TEST(SdlPaintSink, APictureDecodedAgainAfterOthersIsTheSame) {
  ::unsetenv("DISPLAY");
  const std::string cook = platform::paint::EmojiUtf8("emoji:1F373");
  const std::string others[] = {platform::paint::EmojiUtf8("emoji:1F35E"),
                                platform::paint::EmojiUtf8("emoji:1F955"),
                                platform::paint::EmojiUtf8("emoji:1F4A5")};
  auto draw = [&](SdlPaintSink& sink, float px) {
    sink.BeginRegion({0, 0, 300, 300}, kBack);
    sink.Picture(cook, {0, 0, px, px}, {255, 255, 255, 255});
    sink.EndFrame();
  };
  SoftwareOutput fresh_big(300, 300), fresh_small(300, 300), again(300, 300);
  {
    SdlPaintSink sink(fresh_big.renderer);
    ASSERT_TRUE(sink.have_emoji_font()) << "the emoji font is at " << platform::sdl::kEmojiPath;
    draw(sink, 300);
  }
  {
    SdlPaintSink sink(fresh_small.renderer);
    draw(sink, 173);
  }
  SdlPaintSink sink(again.renderer);
  float w0 = 0, h0 = 0;
  ASSERT_TRUE(sink.PictureSize(cook, w0, h0));
  draw(sink, 300);
  for (const std::string& other : others) {
    float w = 0, h = 0;
    EXPECT_TRUE(sink.PictureSize(other, w, h));
    sink.BeginRegion({0, 0, 300, 300}, kBack);
    sink.Picture(other, {0, 0, 120, 120}, {255, 255, 255, 255});
    sink.EndFrame();
  }
  SDL_FreeSurface(sink.PictureSurface("emoji:1F373"));
  float w1 = 0, h1 = 0;
  ASSERT_TRUE(sink.PictureSize(cook, w1, h1));
  EXPECT_EQ(w1, w0);
  EXPECT_EQ(h1, h0);
  EXPECT_FALSE(sink.PictureSize("no picture", w1, h1)) << "text that is no picture";
  EXPECT_FALSE(sink.PictureSize("no picture", w1, h1)) << "asked again";
  draw(sink, 173);
  EXPECT_EQ(again.DifferentPixels(fresh_small), 0) << "a new size, scaled from a new decoding";
  draw(sink, 300);
  EXPECT_EQ(again.DifferentPixels(fresh_big), 0) << "the size kept";
}

}  // namespace
