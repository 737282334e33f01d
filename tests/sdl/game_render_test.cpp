// The real SampleScene as the desktop backend draws it (offscreen, no display): the product's
// picture and its Cyrillic name land where the layout puts them, the hit pulse shrinks the
// picture, a tap plays the click, and `tapkitchen --screenshot` writes the picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/engine/scene.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/tap_sound.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/game_harness.h"

namespace {

using platform::Rect;
using platform::sdl::Pixels;
using testing_support::GameHarness;

Pixels Render(GameHarness& game) {
  std::string error;
  auto px = platform::sdl::RenderOffscreen(*game.engine().scene(), {}, &error);
  EXPECT_TRUE(px) << error;
  return px ? *px : Pixels{};
}

struct Difference {
  int inside = 0;     // differing pixels inside the rectangle
  int outside = 0;    // and outside it
  Rect bounds;        // the box around every differing pixel (canvas units, scale 1)
};

// Where two pictures of the same scene differ, relative to `r`.
Difference Compare(const Pixels& a, const Pixels& b, Rect r) {
  Difference d;
  int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (a.At(x, y) == b.At(x, y)) continue;
      (r.Contains(x + 0.5f, y + 0.5f) ? d.inside : d.outside)++;
      x0 = std::min(x0, x); y0 = std::min(y0, y); x1 = std::max(x1, x); y1 = std::max(y1, y);
    }
  if (x1 >= 0) d.bounds = {float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1)};
  return d;
}

class GameRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    game_.Frames(2);
  }
  GameHarness game_;
};

TEST_F(GameRenderTest, TheProductPictureIsDrawnInTheProductsRectangle) {
  auto& product = game_.Object("MainScreen/Product");
  auto* image = product.GetComponent<platform::Image>();
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->picture().rfind("emoji:", 0), 0u) << image->picture();
  Pixels with = Render(game_);
  std::string picture = image->picture();
  image->SetPicture("");
  image->SetColour(platform::Colour::Clear());
  Pixels without = Render(game_);
  image->SetPicture(picture);

  Rect r = product.WorldRect();
  Difference d = Compare(with, without, r);
  EXPECT_EQ(d.outside, 0) << "the picture stays in its rectangle";
  EXPECT_GT(d.inside, static_cast<int>(r.w * r.h * 0.3f)) << "and fills a good part of it";
  // Centred in its rectangle.
  EXPECT_NEAR(d.bounds.cx(), r.cx(), 6);
  EXPECT_NEAR(d.bounds.cy(), r.cy(), 6);
}

TEST_F(GameRenderTest, TheCyrillicProductNameIsDrawnInItsLabel) {
  auto* name = game_.Object("MainScreen/ProductName").GetComponent<platform::Text>();
  ASSERT_NE(name, nullptr);
  ASSERT_EQ(name->text(), "Яйцо") << "a new game starts on the egg, in Russian";
  Pixels with = Render(game_);
  name->SetText("");
  Pixels without = Render(game_);
  name->SetText("Яйцо");

  Rect r = name->gameObject().WorldRect();
  Difference d = Compare(with, without, r);
  EXPECT_EQ(d.outside, 0);
  EXPECT_GT(d.inside, 300) << "the letters are drawn";
  // Centred, and set in a size that reads (letters a good part of the label's height).
  EXPECT_NEAR(d.bounds.cx(), r.cx(), 8);
  EXPECT_GT(d.bounds.h, r.h * 0.4f);
  // Four letters at 34 units are far narrower than the label: no shrinking happened.
  EXPECT_LT(d.bounds.w, r.w * 0.6f);
}

TEST_F(GameRenderTest, ATapPulsesTheProductAndPlaysTheClick) {
  auto& product = game_.Object("MainScreen/Product");
  platform::sdl::TapSound sound;  // silent here (no audio device); it counts the plays
  sound.Poll(*game_.engine().scene());
  Pixels before = Render(game_);

  ASSERT_TRUE(game_.TapProduct());
  EXPECT_EQ(sound.Poll(*game_.engine().scene()), 1);
  game_.Frames(4);  // into the pulse
  ASSERT_LT(product.rect().scale, 1.0f);
  Pixels during = Render(game_);
  Rect r = product.WorldRect();
  // The picture shrinks toward its centre: it changes inside its rectangle.
  Difference d = Compare(before, during, r);
  EXPECT_GT(d.inside, 1000);
  game_.Frames(30);
  EXPECT_EQ(product.rect().scale, 1.0f) << "the pulse ends";
}

TEST_F(GameRenderTest, SoundOffInTheSettingsSilencesTheClick) {
  platform::sdl::TapSound sound;
  sound.Poll(*game_.engine().scene());
  game_.Call("SettingsHandler.ToggleSound");
  ASSERT_TRUE(game_.TapProduct());
  EXPECT_EQ(sound.Poll(*game_.engine().scene()), 0);
  game_.Call("SettingsHandler.ToggleSound");
  ASSERT_TRUE(game_.TapProduct());
  EXPECT_EQ(sound.Poll(*game_.engine().scene()), 1);
}

// ---- the command line ----

struct Outcome {
  int code = -1;
  std::string out, err;
};

Outcome Tapkitchen(const std::string& args, const std::filesystem::path& dir) {
  auto out = dir / "stdout.txt", err = dir / "stderr.txt";
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(TK_BINARY) + " " + args +
                    " >" + out.string() + " 2>" + err.string();
  Outcome r;
  int status = std::system(cmd.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

TEST(ScreenshotCommand, WritesAPngWithoutADisplayAndPrintsNothing) {
  testing_support::TempDir dir;
  auto shot = dir.path() / "main.png";
  auto script = dir.path() / "tap.tks";
  std::ofstream(script) << "frames 5\ntap MainScreen/Product\ntext MainScreen/ProductName\n";
  Outcome r = Tapkitchen("--data-dir " + (dir.path() / "save").string() + " --screenshot " +
                         shot.string() + " --frames 3 --script " + script.string(),
                     dir.path());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(std::filesystem::exists(shot));
  std::ifstream in(shot, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig, 8), "\x89PNG\r\n\x1a\n");
}

TEST(ScreenshotCommand, FailuresSayWhyAndExitWithTwo) {
  testing_support::TempDir dir;
  std::string save = " --data-dir " + (dir.path() / "save").string();
  struct Case {
    const char* what;
    std::string args;
    const char* says;
  };
  auto bad_script = dir.path() / "bad.tks";
  std::ofstream(bad_script) << "frames 1\nno_such_command here\n";
  const Case cases[] = {
      {"unwritable file", save + " --screenshot " + (dir.path() / "no/dir/x.png").string(),
       "no/dir/x.png"},
      {"missing script", save + " --screenshot " + (dir.path() / "x.png").string() +
                             " --script " + (dir.path() / "none.tks").string(),
       "none.tks"},
      {"bad script line", save + " --screenshot " + (dir.path() / "y.png").string() +
                              " --script " + bad_script.string(),
       "bad.tks:2"},
  };
  for (const Case& c : cases) {
    Outcome r = Tapkitchen(c.args, dir.path());
    EXPECT_EQ(r.code, 2) << c.what;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "y.png"));
}

}  // namespace
