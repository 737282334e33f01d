// The desktop backend's drawing, offscreen with the software renderer: no display is needed (the
// tests clear DISPLAY to prove it). Small scenes built here show each kind of widget; pixel checks
// look at the places that matter rather than at a golden picture.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/ads/ad_card.h"
#include "platform/engine/scene.h"
#include "platform/media/audio_source.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/tap_sound.h"
#include "platform/input/widget_input.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "support/game_harness.h"

namespace {

using platform::Colour;
using platform::GameObject;
using platform::sdl::Pixels;
using testing_support::GameHarness;

constexpr Pixels::Rgba kLetterbox{24, 18, 14, 255};

// A harness engine that boots a small scene made by `build` instead of the game's.
class PaintTest : public ::testing::Test {
 protected:
  // Runs after game_ has been constructed but before the test's body, so both variables are gone
  // by the time anything is drawn.
  void SetUp() override {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
  }
  // The callback has run by the time Boot returns, so a test can fill pointers captured by
  // reference and use them right after Make. A test may call Make again: the same name is
  // registered anew and the new scene booted.
  platform::Scene& Make(std::function<void(GameObject& root)> build) {
    game_.engine().RegisterScene("Paint", [build](platform::Scene& s) { build(s.root()); });
    EXPECT_TRUE(game_.engine().Boot("Paint"));
    return *game_.engine().scene();
  }
  // The size follows the scale: 1 gives 540 by 960, 2 gives 1080 by 1920. A failed render is
  // recorded as a test failure and yields an empty picture instead of dereferencing the missing
  // one, so the test's later checks still run.
  Pixels Render(float scale = 1) {
    std::string error;
    auto px = platform::sdl::RenderOffscreen(*game_.engine().scene(), {scale}, &error);
    EXPECT_TRUE(px) << error;
    // TK_DUMP_DIR=dir keeps the pictures for a look.
    if (const char* dir = std::getenv("TK_DUMP_DIR"); dir && px) {
      auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      // The counter keeps several renders of one test apart, as name_0.png, name_1.png and so on.
      std::string name = std::string(dir) + "/" + info->name() + "_" + std::to_string(dumps_++) + ".png";
      platform::sdl::WritePng(*px, name, nullptr);
    }
    return px ? *px : Pixels{};
  }
  // Static because it supplies the initialiser of game_, before the fixture is complete. With boot
  // off, the harness leaves the choice of scene to Make.
  static testing_support::HarnessOptions NoBoot() {
    testing_support::HarnessOptions o;
    o.boot = false;
    return o;
  }
  GameHarness game_{NoBoot()};
  int dumps_ = 0;
};

// The position is relative to the parent: BlueChild at 50, 50 inside Red at 100, 100 starts at
// canvas 150, 150. The new object is returned so that callers can nest children in it or add
// components.
GameObject& Panel(GameObject& parent, std::string name, float x, float y, float w, float h,
                  Colour c) {
  GameObject& o = parent.AddChild(std::move(name));
  o.SetRect(x, y, w, h);
  o.AddComponent<platform::Image>("", c, true);
  return o;
}

// Each channel is compared by itself and alpha is ignored. The bound is inclusive: with the
// default of 12, 243 still matches 255 and 242 does not.
bool Near(Pixels::Rgba p, Pixels::Rgba q, int tol = 12) {
  return std::abs(p.r - q.r) <= tol && std::abs(p.g - q.g) <= tol && std::abs(p.b - q.b) <= tol;
}

// Pixels in the canvas rectangle that differ from `background`.
int Ink(const Pixels& px, platform::Rect r, Pixels::Rgba background) {
  // A pixel counts once any channel is more than 40 away from the background, so faint smoothed
  // edges are left out. Parts of the rectangle outside the picture add nothing, which means an
  // empty picture gives 0.
  int n = 0;
  // Canvas units become pixels here, with the far edges excluded: at scale 1 a rectangle at x 100,
  // 200 wide, covers columns 100 to 299.
  for (int y = static_cast<int>(r.y * px.scale); y < static_cast<int>((r.y + r.h) * px.scale); ++y)
    for (int x = static_cast<int>(r.x * px.scale); x < static_cast<int>((r.x + r.w) * px.scale); ++x)
      if (x >= 0 && y >= 0 && x < px.width && y < px.height && !Near(px.At(x, y), background, 40))
        ++n;
  return n;
}

constexpr Pixels::Rgba kWhite{255, 255, 255, 255};
constexpr Pixels::Rgba kRed{255, 0, 0, 255};
constexpr Pixels::Rgba kBlue{0, 0, 255, 255};

TEST_F(PaintTest, TreeOrderClippingAndInactiveSubtrees) {
  Make([](GameObject& root) {
    Panel(root, "Back", 0, 0, 540, 960, Colour::White());
    GameObject& red = Panel(root, "Red", 100, 100, 200, 200, Colour::Red());
    // A child drawn over its parent and a later sibling over an earlier one.
    Panel(red, "BlueChild", 50, 50, 50, 50, {0, 0, 1, 1});
    Panel(root, "GreenOver", 250, 100, 100, 100, Colour::Green());
    // Clipping: the child reaches past its clipping parent; the part outside is not drawn.
    GameObject& clip = Panel(root, "Clip", 100, 400, 100, 100, Colour::Red());
    clip.clips_children = true;
    Panel(clip, "Wide", 50, 25, 200, 50, {0, 0, 1, 1});
    // Inactive subtree: neither the object nor its children appear.
    GameObject& hidden = Panel(root, "Hidden", 300, 600, 100, 100, Colour::Red());
    Panel(hidden, "Inner", 10, 10, 50, 50, {0, 0, 1, 1});
    // Only the parent is switched off; Inner's own flag is left alone, so its absence has to come
    // from the parent.
    hidden.SetActive(false);
  });
  Pixels px = Render();
  ASSERT_EQ(px.width, 540);
  ASSERT_EQ(px.height, 960);
  EXPECT_EQ(px.AtCanvas(120, 120), kRed);
  EXPECT_EQ(px.AtCanvas(170, 170), kBlue);
  // Red spans x 100 to 300 and GreenOver 250 to 350, so this point lies in both and the later
  // sibling must win.
  EXPECT_EQ(px.AtCanvas(280, 150), (Pixels::Rgba{0, 255, 0, 255}));
  // Wide runs from canvas x 150 to 350 while its parent ends at 200: 180 is on the kept part and
  // 230 on the cut one.
  EXPECT_EQ(px.AtCanvas(180, 450), kBlue);     // inside the clip
  EXPECT_EQ(px.AtCanvas(230, 450), kWhite);    // outside it: cut off
  // Both points lie where Inner would cover Hidden, 310 to 360 across and 610 to 660 down, so
  // drawing either object would spoil the white.
  EXPECT_EQ(px.AtCanvas(350, 650), kWhite);    // hidden
  EXPECT_EQ(px.AtCanvas(320, 620), kWhite);
}

TEST_F(PaintTest, LetterboxKeepsTheCanvasProportionsAndScalesUp) {
  Make([](GameObject& root) { Panel(root, "Back", 0, 0, 540, 960, Colour::Red()); });
  Pixels px = Render(2);
  EXPECT_EQ(px.width, 1080);
  EXPECT_EQ(px.height, 1920);
  // The very last pixel is checked, since a scaled fill that stopped short would show first in the
  // far corner.
  EXPECT_EQ(px.At(1079, 1919), kRed);
  // A wide output: bars left and right, the canvas centred at full height.
  auto box = platform::sdl::Letterbox::Fit(1920, 960);
  // The smaller ratio decides: 1920 / 540 is about 3.56 but 960 / 960 is 1. That leaves 1920 - 540
  // = 1380 px of width, 690 for each bar.
  EXPECT_FLOAT_EQ(box.scale, 1);
  EXPECT_FLOAT_EQ(box.offset_x, 690);
  EXPECT_FLOAT_EQ(box.offset_y, 0);
  EXPECT_FLOAT_EQ(box.ToCanvasX(690 + 270), 270);
  auto tall = platform::sdl::Letterbox::Fit(540, 1200);
  // The width limits the scale to 1 here, so the spare 1200 - 960 = 240 px of height splits into
  // bars of 120 above and below.
  EXPECT_FLOAT_EQ(tall.offset_y, 120);
  EXPECT_FLOAT_EQ(tall.ToCanvasY(120 + 480), 480);
}

TEST_F(PaintTest, CyrillicAndLatinTextIsDrawnInsideItsRectangle) {
  Make([](GameObject& root) {
    Panel(root, "Back", 0, 0, 540, 960, Colour::White());
    struct Case { const char* name; const char* text; float y, w, h, size; };
    // Short, long (wraps), one long word (shrinks), explicit line break.
    const Case cases[] = {
        {"Egg", "Яйцо", 50, 200, 40, 28},
        {"Long", "Нажимайте на продукт, чтобы приготовить из него блюдо и заработать деньги",
         150, 300, 120, 28},
        {"Word", "Сверхдлинное", 320, 120, 40, 30},
        {"Lines", "Line one\nLine two", 420, 300, 80, 24},
    };
    // The rectangles stand far enough apart that one text cannot put ink into another's margin
    // checks: the band below Egg ends at y 102, and Long starts at 150.
    for (const Case& c : cases) {
      GameObject& o = root.AddChild(c.name);
      o.SetRect(100, c.y, c.w, c.h);
      o.AddComponent<platform::Text>(c.text, c.size, Colour::Black());
    }
  });
  Pixels px = Render();
  struct Box { platform::Rect r; };
  const platform::Rect rects[] = {
      {100, 50, 200, 40}, {100, 150, 300, 120}, {100, 320, 120, 40}, {100, 420, 300, 80}};
  for (const auto& r : rects) {
    EXPECT_GT(Ink(px, r, kWhite), 50) << "nothing drawn at y=" << r.y;
    // Nothing spills out: a band around the rectangle stays white.
    EXPECT_EQ(Ink(px, {r.x - 30, r.y, 28, r.h}, kWhite), 0) << "left of y=" << r.y;
    EXPECT_EQ(Ink(px, {r.x + r.w + 2, r.y, 30, r.h}, kWhite), 0) << "right of y=" << r.y;
    EXPECT_EQ(Ink(px, {r.x, r.y + r.h + 2, r.w, 10}, kWhite), 0) << "below y=" << r.y;
  }
  // The long text wrapped onto several lines: ink in the top and in the bottom third.
  EXPECT_GT(Ink(px, {100, 150, 300, 35}, kWhite), 20);
  EXPECT_GT(Ink(px, {100, 235, 300, 35}, kWhite), 20);
}

TEST_F(PaintTest, TextColourAndAlignment) {
  Make([](GameObject& root) {
    Panel(root, "Back", 0, 0, 540, 960, Colour::White());
    const platform::TextAlign aligns[] = {platform::TextAlign::Left, platform::TextAlign::Center,
                                          platform::TextAlign::Right};
    for (int i = 0; i < 3; ++i) {
      GameObject& o = root.AddChild("T" + std::to_string(i));
      o.SetRect(20, 100 + 60.0f * i, 500, 40);
      auto& t = o.AddComponent<platform::Text>("IIII", 28, Colour::Red());
      t.align = aligns[i];
    }
  });
  Pixels px = Render();
  auto columns = [&](float y) {
    // Which fifth of the row holds the ink.
    std::array<int, 5> ink{};
    // The rows run from x 20 to 520, so each fifth is 100 wide: the first covers 20 to 119 and the
    // last 420 to 519.
    for (int k = 0; k < 5; ++k) ink[k] = Ink(px, {20 + 100.0f * k, y, 100, 40}, kWhite);
    return ink;
  };
  auto left = columns(100), centre = columns(160), right = columns(220);
  EXPECT_GT(left[0], 0);
  EXPECT_EQ(left[4], 0);
  EXPECT_GT(centre[2], 0);
  // Counts are never negative, so a sum of 0 means that both outer fifths are blank.
  EXPECT_EQ(centre[0] + centre[4], 0);
  EXPECT_GT(right[4], 0);
  EXPECT_EQ(right[0], 0);
  // The ink is red: find the strongest pixel of the left row.
  bool red = false;
  // Smoothed edges blend red with white, so one nearly pure pixel is enough. The picture is at
  // scale 1, which makes canvas and pixel coordinates the same.
  for (int x = 20; x < 120 && !red; ++x)
    for (int y = 100; y < 140 && !red; ++y) red = Near(px.At(x, y), kRed, 30);
  EXPECT_TRUE(red);
}

TEST_F(PaintTest, EmojiPicturesTintAndLetterTileFallback) {
  Make([](GameObject& root) {
    Panel(root, "Back", 0, 0, 540, 960, Colour::White());
    auto add = [&](const char* name, float x, const char* picture, Colour c) {
      GameObject& o = root.AddChild(name);
      o.SetRect(x, 100, 120, 120);
      o.AddComponent<platform::Image>(picture, c, false);
    };
    add("Apple", 20, "emoji:1F34E", Colour::White());           // red apple
    add("Dark", 200, "emoji:1F34E", {0.2f, 0.2f, 0.2f, 1});      // tinted dark (locked look)
    add("Missing", 380, "emoji:10FFFD", Colour::White());        // no such glyph: a letter tile
  });
  Pixels px = Render();
  int reddish = 0, dark_red = 0;
  for (int y = 100; y < 220; ++y)
    for (int x = 20; x < 140; ++x) {
      auto p = px.At(x, y);
      if (p.r > 150 && p.g < 90 && p.b < 90) ++reddish;
      // The same spot on the tinted picture: Dark stands at x 200 and Apple at 20, 180 apart.
      auto q = px.At(x + 180, y);
      // Tinted by 0.2, even a full red of 255 comes to 51, far below the 150 asked for here.
      if (q.r > 150 && q.g < 90 && q.b < 90) ++dark_red;
    }
  EXPECT_GT(reddish, 2000) << "the apple is drawn in colour";
  EXPECT_EQ(dark_red, 0) << "the tint darkens every pixel";
  // Without this the check for no bright red would also pass if the tinted picture were not drawn
  // at all.
  EXPECT_GT(Ink(px, {200, 100, 120, 120}, kWhite), 2000);
  EXPECT_GT(Ink(px, {380, 100, 120, 120}, kWhite), 5000) << "a tile stands in";
}

TEST(EmojiNames, CodePointsToUtf8) {
  using platform::sdl::EmojiUtf8;
  // The bits of 1F95A split into 000, 011111, 100101 and 011010, which with the UTF-8 lead and
  // continuation marks become F0 9F A5 9A.
  EXPECT_EQ(EmojiUtf8("emoji:1F95A"), "\xF0\x9F\xA5\x9A");
  // Hex digits may be in either case, and a dash joins several code points into one string, here
  // two of four bytes each.
  EXPECT_EQ(EmojiUtf8("emoji:1f1f7-1F1FA"), "\xF0\x9F\x87\xB7\xF0\x9F\x87\xBA");
  EXPECT_EQ(EmojiUtf8("emoji:41"), "A");
  // A bad name is refused as a whole, even when part of it could be read: the name with a trailing
  // dash starts with a valid code point. 110000 is one past the last code point, 10FFFF, and D800
  // is a surrogate half, which UTF-8 may not encode.
  for (const char* bad : {"", "egg.png", "emoji:", "emoji:XYZ", "emoji:110000", "emoji:D800",
                          "emoji:1F95A-", "emoji:1234567"})
    EXPECT_EQ(EmojiUtf8(bad), "") << bad;
}

TEST_F(PaintTest, ButtonsShowTheirDisabledStateSlidersTheirValue) {
  platform::Button* off = nullptr;
  platform::Slider* slider = nullptr;
  Make([&](GameObject& root) {
    Panel(root, "Back", 0, 0, 540, 960, Colour::White());
    for (int i = 0; i < 2; ++i) {
      GameObject& b = Panel(root, i ? "Off" : "On", 20, 100 + 100.0f * i, 200, 60,
                            Colour::Rgb(230, 120, 50));
      auto& button = b.AddComponent<platform::Button>();
      GameObject& label = b.AddChild("Text");
      label.SetRect(0, 0, 200, 60);
      label.AddComponent<platform::Text>("Buy", 24, Colour::White());
      if (i) off = &button;
    }
    GameObject& s = root.AddChild("Slider");
    s.SetRect(20, 400, 400, 20);
    slider = &s.AddComponent<platform::Slider>();
  });
  off->SetInteractable(false);
  slider->SetMaxValue(200);
  // 100 of 200 fills half of the track, which runs from x 20 to 420. The fill therefore ends near
  // 220, between the points at 100 and 350 read below.
  slider->SetValue(100);
  Pixels px = Render();
  // Read 10 units in from the button's corner, well away from the centred label, so that only the
  // fill is seen.
  EXPECT_EQ(px.AtCanvas(30, 110), (Pixels::Rgba{230, 120, 50, 255}));
  auto grey = px.AtCanvas(30, 210);
  EXPECT_LT(std::abs(grey.r - grey.b), 8) << "a disabled button is grey";
  EXPECT_LT(std::abs(grey.r - grey.g), 8);
  auto fill = px.AtCanvas(100, 410), track = px.AtCanvas(350, 410);
  EXPECT_EQ(fill, (Pixels::Rgba{80, 150, 90, 255}));
  // The track must be told apart from the fill and also from the white behind it, otherwise an
  // undrawn track would pass.
  EXPECT_FALSE(Near(track, fill, 40));
  EXPECT_FALSE(Near(track, kWhite, 5));
  slider->SetValue(500);  // over the maximum: full, not past the track
  px = Render();
  EXPECT_EQ(px.AtCanvas(410, 410), (Pixels::Rgba{80, 150, 90, 255}));
  EXPECT_EQ(px.AtCanvas(425, 410), kWhite);
}

TEST_F(PaintTest, ScalePulseShrinksTheObjectAndItsChildrenAroundItsCentre) {
  GameObject* product = nullptr;
  Make([&](GameObject& root) {
    Panel(root, "Back", 0, 0, 540, 960, Colour::White());
    product = &Panel(root, "Product", 100, 100, 200, 200, Colour::Red());
    Panel(*product, "Corner", 0, 0, 40, 40, {0, 0, 1, 1});
  });
  Pixels before = Render();
  EXPECT_EQ(before.AtCanvas(105, 105), kBlue);
  // Halved around its centre at 200, 200, the product shrinks from 100..300 to 150..250, and its
  // corner child from 100..140 to 150..170. So 105 falls on the background and 155 on the child.
  product->rect().scale = 0.5f;
  Pixels after = Render();
  EXPECT_EQ(after.AtCanvas(105, 105), kWhite);
  EXPECT_EQ(after.AtCanvas(155, 155), kBlue) << "the child moved in with its parent";
  EXPECT_EQ(after.AtCanvas(200, 200), kRed);
  EXPECT_EQ(after.AtCanvas(260, 260), kWhite);
}

TEST_F(PaintTest, InputFieldShowsPlaceholderTextAndFocus) {
  platform::InputField* field = nullptr;
  Make([&](GameObject& root) {
    Panel(root, "Back", 0, 0, 540, 960, Colour::Rgb(200, 200, 200));
    GameObject& o = Panel(root, "Id", 20, 100, 300, 50, Colour::White());
    field = &o.AddComponent<platform::InputField>();
    field->placeholder = "id";
  });
  Pixels empty = Render();
  // The area starts 10 units inside the field, clear of the edge where the focus outline appears,
  // so only text is counted.
  EXPECT_GT(Ink(empty, {30, 105, 100, 40}, kWhite), 10) << "placeholder";
  field->SetText("123456789");
  Pixels typed = Render();
  // The same area is measured in both pictures: nine digits must leave more ink than the two
  // letters of the placeholder.
  EXPECT_GT(Ink(typed, {30, 105, 200, 40}, kWhite), Ink(empty, {30, 105, 200, 40}, kWhite));
  field->focused = true;
  Pixels focused = Render();
  // One unit inside the field's left edge, which is at x 20, and halfway down its height.
  auto edge = focused.AtCanvas(21, 125);
  EXPECT_EQ(edge, (Pixels::Rgba{230, 120, 50, 255})) << "focus outline";
}

TEST_F(PaintTest, AdCardCoversTheScene) {
  Make([](GameObject& root) { Panel(root, "Back", 0, 0, 540, 960, Colour::Red()); });
  platform::AdOverlay card;
  card.rewarded = true;
  card.title = "Advertisement";
  card.caption = "Reward in a moment";
  card.seconds_left = 3.2f;
  card.skip_button = platform::Rect{170, 760, 200, 64};
  card.skip_caption = "Пропустить / Skip";
  platform::AdCard::Show(*game_.engine().scene(), card, {});
  Pixels px = Render(1);
  EXPECT_FALSE(Near(px.AtCanvas(20, 20), kRed, 60)) << "the backdrop darkens the game";
  EXPECT_EQ(px.AtCanvas(60, 300), (Pixels::Rgba{255, 248, 235, 255})) << "the card";
  // Ink is measured against the card's own colour here; against white, a threshold of 40 could not
  // be relied on for other card colours.
  EXPECT_GT(Ink(px, {80, 250, 380, 60}, {255, 248, 235, 255}), 100) << "the title";
  // 5 units in and 10 down from the button's corner at 170, 760, away from its caption.
  EXPECT_EQ(px.AtCanvas(175, 770), (Pixels::Rgba{120, 72, 40, 255})) << "the button";
}

TEST_F(PaintTest, WritesAPng) {
  Make([](GameObject& root) { Panel(root, "Back", 0, 0, 540, 960, Colour::Red()); });
  Pixels px = Render(0.5f);
  testing_support::TempDir dir;
  auto path = dir.path() / "shot.png";
  std::string error;
  ASSERT_TRUE(platform::sdl::WritePng(px, path.string(), &error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // Read it back: every chunk's checksum holds and the rows give the pixels drawn.
  auto u32 = [&](std::size_t at) {
    // PNG numbers are big-endian. Each char passes through uint8_t first, because a signed char of
    // 0x80 or more would otherwise spread its sign over the higher bytes.
    return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
           (uint32_t(uint8_t(png[at + 2])) << 8) | uint8_t(png[at + 3]);
  };
  std::string idat;
  // After the 8-byte signature each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte
  // checksum: 12 bytes besides the data, which is also the step to the next chunk.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    uint32_t len = u32(at);
    // Must come before the checksum is computed, since a wrong length would make crc32 and u32
    // read past the string. It is an ASSERT so that the loop stops here.
    ASSERT_LE(at + 12 + len, png.size());
    std::string type = png.substr(at + 4, 4);
    auto* bytes = reinterpret_cast<const Bytef*>(png.data() + at + 4);
    // The checksum covers the type and the data but not the length, hence the start at at + 4 and
    // the len + 4 bytes.
    EXPECT_EQ(crc32(0, bytes, len + 4), u32(at + 8 + len)) << type;
    if (type == "IHDR") {
      EXPECT_EQ(u32(at + 8), 270u);
      EXPECT_EQ(u32(at + 12), 480u);
    }
    // The format lets the compressed stream be split over several IDAT chunks, so it can be
    // unpacked only once they are joined.
    if (type == "IDAT") idat += png.substr(at + 8, len);
    at += 12 + len;
  }
  // Each of the 480 rows carries one filter byte before its pixels, 480 * 1081 = 518880 bytes in
  // all. The extra row in the buffer makes room for them, with 600 bytes to spare.
  std::vector<uint8_t> rows(481 * 270 * 4);
  uLongf size = rows.size();
  ASSERT_EQ(uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()), Z_OK);
  ASSERT_EQ(size, 480u * (1 + 270 * 4));
  // Skips 479 rows of 1081 bytes; the byte it lands on is the last row's filter type.
  const uint8_t* last_row = &rows[479 * (1 + 270 * 4)];
  ASSERT_EQ(last_row[0], 1) << "each byte less the one to its left";
  uint8_t r = 0, g = 0, b = 0, a = 0;
  for (int x = 0; x < 270; ++x) {
    // A running sum undoes the filter, since each byte holds the difference from the same channel
    // one pixel to the left. The cast wraps modulo 256 as the format requires, and after the last
    // column the four values are pixel 269.
    r = uint8_t(r + last_row[1 + 4 * x]);
    g = uint8_t(g + last_row[2 + 4 * x]);
    b = uint8_t(b + last_row[3 + 4 * x]);
    a = uint8_t(a + last_row[4 + 4 * x]);
  }
  EXPECT_EQ((Pixels::Rgba{r, g, b, a}), px.At(269, 479));
  EXPECT_FALSE(platform::sdl::WritePng(px, (dir.path() / "no/such/dir/x.png").string(), &error));
  EXPECT_NE(error.find("no/such/dir"), std::string::npos) << error;
}

TEST_F(PaintTest, AScrollingListShowsWhereItStands) {
  platform::ScrollView* view = nullptr;
  Make([&](GameObject& root) {
    Panel(root, "Back", 0, 0, 540, 960, Colour::White());
    GameObject& list = root.AddChild("List");
    list.SetRect(100, 100, 300, 400);
    GameObject& content = list.AddChild("Content");
    content.SetRect(0, 0, 300, 400);
    for (int i = 0; i < 8; ++i)  // 800 units of rows in a 400 unit view
      Panel(content, "Row" + std::to_string(i), 0, 100.0f * i, 280, 90, Colour::Rgb(245, 225, 195));
    view = &list.AddComponent<platform::ScrollView>(&content);
  });
  // Just right of the list, in the margin.
  auto thumb_at = [&](const Pixels& px, float y) { return !Near(px.AtCanvas(404, y), kWhite, 10); };
  Pixels top = Render();
  EXPECT_TRUE(thumb_at(top, 110));
  EXPECT_FALSE(thumb_at(top, 480));
  // More than there is to scroll, so the view has to stop at its end instead of running past the
  // last row.
  view->ScrollBy(1000);  // to the end
  Pixels end = Render();
  EXPECT_FALSE(thumb_at(end, 110));
  EXPECT_TRUE(thumb_at(end, 480));
  EXPECT_EQ(end.AtCanvas(150, 110), (Pixels::Rgba{245, 225, 195, 255})) << "row 4 at the top";
  EXPECT_EQ(end.AtCanvas(150, 95), kWhite) << "clipped above the view";
}

// ---- input helpers of the window ----

TEST_F(PaintTest, WheelFindsTheInnermostScrollViewUnderThePointer) {
  platform::ScrollView *outer = nullptr, *inner = nullptr;
  Make([&](GameObject& root) {
    GameObject& a = root.AddChild("Outer");
    a.SetRect(0, 100, 540, 600);
    GameObject& content = a.AddChild("Content");
    content.SetRect(0, 0, 540, 1200);
    // Ten rows of 120 make 1200 units in a view of 600, which leaves room for the scroll by 300
    // below.
    for (int i = 0; i < 10; ++i) content.AddChild("Row" + std::to_string(i)).SetRect(0, 120.0f * i, 540, 120);
    outer = &a.AddComponent<platform::ScrollView>(&content);
    GameObject& b = content.AddChild("Inner");
    b.SetRect(20, 20, 200, 100);
    GameObject& c2 = b.AddChild("Content");
    inner = &b.AddComponent<platform::ScrollView>(&c2);
  });
  using platform::ScrollViewAt;
  auto& scene = *game_.engine().scene();
  EXPECT_EQ(ScrollViewAt(scene, 300, 400), outer);
  // Inner stands at 20, 20 inside content that begins at y 100, so on the canvas it covers x 20 to
  // 220 and y 120 to 220. The point lies in both views and the inner one wins.
  EXPECT_EQ(ScrollViewAt(scene, 50, 150), inner);
  EXPECT_EQ(ScrollViewAt(scene, 50, 50), nullptr);
  // Scrolled out of the outer view: the inner one is clipped away at its old place.
  outer->ScrollBy(300);
  // The scroll has carried Inner up to y -180..-80, so only the outer view is left at the point
  // that found Inner before.
  EXPECT_EQ(ScrollViewAt(scene, 50, 150), outer);
  EXPECT_FLOAT_EQ(outer->offset(), 300);
}

TEST_F(PaintTest, TypingGoesToTheFocusedFieldAndAPressElsewhereDropsTheFocus) {
  platform::InputField *id = nullptr, *amount = nullptr;
  Make([&](GameObject& root) {
    GameObject& a = Panel(root, "Id", 20, 100, 200, 50, Colour::White());
    id = &a.AddComponent<platform::InputField>();
    GameObject& b = Panel(root, "Amount", 20, 200, 200, 50, Colour::White());
    amount = &b.AddComponent<platform::InputField>();
    Panel(root, "Elsewhere", 20, 400, 200, 50, Colour::White());
  });
  auto& engine = game_.engine();
  auto& scene = *engine.scene();
  using namespace platform;
  EXPECT_EQ(FocusedField(scene), nullptr);
  engine.TapAt(100, 125);
  ASSERT_EQ(FocusedField(scene), id);
  // The tab is dropped and the characters around it are kept, so the field holds "12" before the
  // letter arrives.
  TypeInto(*id, "1\t2");
  TypeInto(*id, "Я");
  EXPECT_EQ(id->text(), "12Я");
  // The letter takes two bytes in UTF-8; removing only one would leave a broken character behind.
  BackspaceIn(*id);
  EXPECT_EQ(id->text(), "12") << "a whole Cyrillic letter goes";
  // Pressing the other field moves the focus there.
  DropFocusExcept(scene, engine.HitTest(100, 225));
  engine.TapAt(100, 225);
  EXPECT_EQ(FocusedField(scene), amount);
  EXPECT_FALSE(id->focused);
  // The panel hit here has no input field, so nothing keeps the focus.
  DropFocusExcept(scene, engine.HitTest(100, 425));
  EXPECT_EQ(FocusedField(scene), nullptr);
  // A field holds at most kMaxFieldLength bytes and is never cut inside a letter.
  for (int i = 0; i < 40; ++i) TypeInto(*amount, "Я");
  EXPECT_EQ(amount->text().size(), kMaxFieldLength);
  // At most 40 letters can be in the field, so at least 60 of these presses meet an empty text and
  // must leave it empty.
  for (int i = 0; i < 100; ++i) BackspaceIn(*amount);
  EXPECT_EQ(amount->text(), "");
}

// ---- the tap sound ----

TEST(TapSoundClip, IsAShortDecayingClickThatDoesNotClip) {
  auto s = platform::sdl::MakeClickSamples(44100);
  // 40 ms of sound: 44100 * 40 / 1000 = 1764 samples.
  ASSERT_EQ(s.size(), 44100u * 40 / 1000);
  auto peak = [&](std::size_t from, std::size_t to) {
    int p = 0;
    // The sample is widened to int before abs, so the most negative value of a 16-bit sample has a
    // positive counterpart.
    for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
  };
  // 441 samples are 10 ms at this rate, so the first and the last quarter of the clip are
  // compared.
  int start = peak(0, 441), end = peak(s.size() - 441, s.size());
  EXPECT_GT(start, 8000) << "audible";
  EXPECT_LT(start, 32000) << "headroom";
  EXPECT_LT(end, start / 20) << "decays to near silence";
  EXPECT_EQ(s.front(), 0) << "no pop at the start";
}

TEST_F(PaintTest, TheSoundPollerCountsNewPlaysOnlyOnce) {
  platform::AudioSource* a = nullptr;
  platform::AudioSource* b = nullptr;
  Make([&](GameObject& root) {
    a = &root.AddChild("A").AddComponent<platform::AudioSource>();
    b = &root.AddChild("B").AddComponent<platform::AudioSource>();
  });
  a->Play();  // before the poller knew the source: not played later
  platform::sdl::TapSound sound;  // no audio subsystem here: silent, but it still counts
  EXPECT_FALSE(sound.audible());
  auto& scene = *game_.engine().scene();
  // The first Poll only takes note of the counts it finds, so the play made before it is not
  // reported.
  EXPECT_EQ(sound.Poll(scene), 0);
  a->Play();
  b->Play();
  b->Play();
  // One play of A and two of B: plays are counted, not sources. The next Poll gives 0 because
  // these are now the known counts.
  EXPECT_EQ(sound.Poll(scene), 3);
  EXPECT_EQ(sound.Poll(scene), 0);
  // A source added later starts from its own count.
  auto* c = &scene.root().AddChild("C").AddComponent<platform::AudioSource>();
  // This Poll must come before c->Play(): it is what makes the new source known, and a play made
  // earlier would be swallowed as part of its starting count.
  EXPECT_EQ(sound.Poll(scene), 0);
  c->Play();
  EXPECT_EQ(sound.Poll(scene), 1);
}

}  // namespace

namespace {

// A label's compact form stands in only where its text would go below the legible 14 px (at
// the 540-wide canvas): the picture is the one of the text itself, or of the compact form.
TEST_F(PaintTest, ACompactFormReplacesATextOnlyBelowTheLegibleSize) {
  // Builds and draws a fresh scene for each call, with the same rectangle and size, so two
  // pictures can differ only through the texts. The inner lambda copies both strings because the
  // engine is handed the callback to keep.
  auto label = [this](const std::string& text, const std::string& compact) {
    Make([text, compact](GameObject& root) {
      Panel(root, "Back", 0, 0, 540, 960, Colour::White());
      GameObject& o = root.AddChild("Money");
      o.SetRect(20, 20, 200, 40);
      auto& t = o.AddComponent<platform::Text>(text, 24, Colour::Black());
      t.compact_text = compact;
    });
    return Render();
  };
  // Across a label 200 wide, 31 digits get about 6.5 units each, too few for legible ones; the 14
  // digits in the last case get about 14 each.
  const std::string long_number(31, '7');  // late-game money in plain digits
  struct Case {
    const char* what;
    std::string text, compact, looks_like;
  };
  const Case cases[] = {
      {"a long number with a short form", long_number, "7.78aa", "7.78aa"},
      {"a long number without one keeps shrinking", long_number, "", long_number},
      {"a number that fits stays itself", "123456", "123K", "123456"},
      {"a little too long still fits above 14 px", "12345678901234", "12.3T", "12345678901234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pixels drawn = label(c.text, c.compact);
    // The expected picture comes from the same painter, so the check rests on which text was
    // chosen and not on stored pixels.
    Pixels expected = label(c.looks_like, "");
    ASSERT_EQ(drawn.data.size(), expected.data.size());
    // Compared as a plain bool, which keeps the pixel buffers out of the failure message.
    EXPECT_TRUE(drawn.data == expected.data);
  }
}

}  // namespace
