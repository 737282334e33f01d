// A screen of any shape (the page on a phone): the canvas keeps clear of the safe area, and with
// bleed the fills that reach the canvas's edges fill the bars around it. Without bleed (the
// window) the bars keep their own colour.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <ostream>

#include "platform/engine/scene.h"
#include "platform/paint/letterbox.h"
#include "platform/paint/scene_painter.h"
#include "platform/sdl/sdl_paint_sink.h"
#include "platform/ui/image.h"
#include "support/game_harness.h"
#include "support/software_output.h"

namespace {

using platform::Colour;
using platform::GameObject;
using platform::paint::Insets;
using platform::paint::Letterbox;
using platform::paint::ScenePainter;

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

constexpr Rgb kBars{24, 18, 14}, kBack{250, 240, 220}, kHeader{200, 100, 50}, kBar{90, 50, 30},
    kBox{255, 0, 0}, kInner{0, 0, 255};

GameObject& Panel(GameObject& parent, const char* name, float x, float y, float w, float h, Rgb c) {
  GameObject& o = parent.AddChild(name);
  o.SetRect(x, y, w, h);
  o.AddComponent<platform::Image>("", Colour::Rgb(c.r, c.g, c.b), true);
  return o;
}

class PaintEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("DISPLAY");
    testing_support::HarnessOptions o;
    o.boot = false;
    game_.emplace(o);
    // A background, a header and a bottom bar along the canvas's edges; a box in the middle; a
    // clipping list along the bottom edge whose row reaches past it.
    game_->engine().RegisterScene("Edges", [](platform::Scene& s) {
      GameObject& root = s.root();
      Panel(root, "Back", 0, 0, 540, 960, kBack);
      Panel(root, "Header", 0, 0, 540, 100, kHeader);
      Panel(root, "Bar", 0, 800, 540, 160, kBar);
      Panel(root, "Box", 200, 400, 100, 100, kBox);
      GameObject& list = Panel(root, "List", 100, 860, 100, 100, kBar);
      list.clips_children = true;
      Panel(list, "Row", 0, 50, 100, 200, kInner);
    });
    ASSERT_TRUE(game_->engine().Boot("Edges"));
  }

  // Draws the scene whole into w x h pixels; the pixel at (x, y).
  void Draw(int w, int h, Insets safe, bool bleed) {
    out_.emplace(w, h, SDL_PIXELFORMAT_RGBA32);
    sink_.emplace(out_->renderer);
    ScenePainter painter(*sink_);
    painter.SetEdges(safe, bleed);
    painter.Draw(*game_->engine().scene(), w, h, *sink_);
  }
  Rgb At(int x, int y) const {
    uint8_t r, g, b;
    SDL_GetRGB(out_->At(x, y), out_->surface->format, &r, &g, &b);
    return {r, g, b};
  }

  std::optional<testing_support::GameHarness> game_;
  std::optional<testing_support::SoftwareOutput> out_;
  std::optional<platform::sdl::SdlPaintSink> sink_;
};

TEST(Letterbox, FitsInsideTheSafeAreaAndCentresThere) {
  struct Case {
    int w, h;
    Insets safe;
    float scale, x, y;
  } cases[] = {
      {540, 960, {}, 1, 0, 0},
      {540, 1200, {}, 1, 0, 120},            // a tall phone: room above and below
      {540, 1200, {60, 0, 40, 0}, 1, 0, 130},  // the notch and the home bar: centred between them
      {1920, 960, {}, 1, 690, 0},            // landscape: centred across
      {540, 960, {48, 0, 0, 0}, 0.95f, 13, 48},  // a notch on an exact fit: smaller, below it
      {540, 960, {600, 0, 600, 0}, 1, 0, 0},   // insets that leave no room are ignored
  };
  for (const Case& c : cases) {
    Letterbox b = Letterbox::Fit(c.w, c.h, c.safe);
    EXPECT_FLOAT_EQ(b.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(b.offset_x, c.x) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(b.offset_y, c.y) << c.w << "x" << c.h;
  }
}

// How tall the page makes the canvas for a screen: as tall as a portrait safe area at the full
// width (whole canvas units), never below 960 (wider screens) nor above 9:21.
TEST(Letterbox, ATallScreenGetsATallerCanvasUpTo9By21) {
  struct Case {
    const char* what;
    int w, h;
    Insets safe;
    float height;
  } cases[] = {
      {"9:16", 540, 960, {}, 960},
      {"a tall phone", 540, 1200, {}, 1200},
      {"390 x 844 at 3 pixels a point", 1170, 2532, {}, 1168},
      {"9:21", 1080, 2520, {}, 1260},
      {"taller than 9:21", 1080, 3000, {}, 1260},
      {"a tablet", 1536, 2048, {}, 960},
      {"landscape", 2532, 1170, {}, 960},
      {"a notch and a home bar", 540, 1200, {60, 0, 40, 0}, 1100},
      {"insets that leave no room", 540, 960, {600, 0, 600, 0}, 960},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Letterbox::HeightFor(c.w, c.h, c.safe), c.height) << c.what;
    // Fitted at that height, the canvas fills the safe area's width and stands at its top.
    Letterbox b = Letterbox::Fit(c.w, c.h, c.safe, c.height);
    EXPECT_FLOAT_EQ(b.height, c.height) << c.what;
  }
  Letterbox notch = Letterbox::Fit(540, 1200, {60, 0, 40, 0}, 1100);
  EXPECT_FLOAT_EQ(notch.scale, 1);
  EXPECT_FLOAT_EQ(notch.offset_y, 60) << "right under the notch";
  Letterbox phone = Letterbox::Fit(1170, 2532, {}, 1168);
  EXPECT_FLOAT_EQ(phone.scale, 1170.0f / 540);
  EXPECT_FLOAT_EQ(phone.offset_y, 0) << "at the top: 1168 units fill 2530.7 of the 2532 pixels";
}

// On a tall canvas the objects that follow the bottom edge stand on the screen's bottom edge, the
// stretched ones reach it, the centred ones move half the way and the header stays at the top:
// no bleed is needed above or below.
TEST_F(PaintEdges, ATallCanvasPutsTheBarOnTheBottomEdgeAndTheHeaderAtTheTop) {
  platform::Scene& scene = *game_->engine().scene();
  scene.Find("Back")->rect().follow_bottom = 1;
  scene.Find("Bar")->rect().follow_top = scene.Find("Bar")->rect().follow_bottom = 1;
  scene.Find("Box")->rect().follow_top = scene.Find("Box")->rect().follow_bottom = 0.5f;
  game_->engine().set_canvas_height(1200);
  Draw(540, 1200, {}, false);  // without bleed: what reaches the edges is the scene's own
  EXPECT_EQ(At(270, 0), kHeader);
  EXPECT_EQ(At(270, 99), kHeader);
  EXPECT_EQ(At(270, 101), kBack);
  EXPECT_EQ(At(20, 1039), kBack) << "the background stretched down to the bar";
  EXPECT_EQ(At(20, 1041), kBar);
  EXPECT_EQ(At(20, 1199), kBar) << "the bar on the bottom edge";
  EXPECT_EQ(At(250, 515), kBack);
  EXPECT_EQ(At(250, 525), kBox) << "the box 120 lower, half of the 240 added";
  EXPECT_EQ(At(250, 615), kBox);
  EXPECT_EQ(At(250, 625), kBack);
  game_->engine().set_canvas_height(960);
}

TEST_F(PaintEdges, ATallScreenBleedsTheHeaderUpAndTheBarDown) {
  Draw(540, 1200, {}, true);  // the canvas at y 120..1080
  EXPECT_EQ(At(270, 0), kHeader);
  EXPECT_EQ(At(270, 119), kHeader);
  EXPECT_EQ(At(20, 1199), kBar);
  EXPECT_EQ(At(250, 570), kBox);  // the canvas itself where it was
  EXPECT_EQ(At(250, 300), kBack);
  // A clipped row that reaches past the canvas's bottom stays inside its list.
  EXPECT_EQ(At(150, 1070), kInner);
  EXPECT_EQ(At(150, 1150), kBar);
}

TEST_F(PaintEdges, LandscapeStandsTheGameOnItsBackground) {
  Draw(1200, 960, {}, true);  // the canvas at x 330..870
  EXPECT_EQ(At(0, 480), kBack);
  EXPECT_EQ(At(1199, 480), kBack);
  EXPECT_EQ(At(0, 50), kHeader);
  EXPECT_EQ(At(1199, 900), kBar);
  EXPECT_EQ(At(330 + 250, 450), kBox);
  EXPECT_EQ(At(100, 450), kBack);  // the box does not reach an edge: not stretched
}

TEST_F(PaintEdges, TheSafeAreaKeepsTheCanvasClearWhileBackgroundsReachTheEdge) {
  Draw(540, 1200, {100, 0, 60, 0}, true);  // the canvas at y 120 + (100 - 60) / 2 = 140
  EXPECT_EQ(At(270, 0), kHeader);
  EXPECT_EQ(At(250, 140 + 450), kBox);
  EXPECT_EQ(At(250, 140 + 395), kBack);
  EXPECT_EQ(At(20, 1199), kBar);
}

TEST_F(PaintEdges, WithoutBleedTheBarsKeepTheirColour) {
  Draw(540, 1200, {}, false);
  EXPECT_EQ(At(270, 0), kBars);
  EXPECT_EQ(At(270, 1199), kBars);
  EXPECT_EQ(At(270, 150), kHeader);
  EXPECT_EQ(At(250, 570), kBox);
}

}  // namespace
