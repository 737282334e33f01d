// The window loop end to end on SDL's dummy video driver (a window without a display): frames
// run, the scene is drawn, and the end of the window quits the game as a player would.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/data/keys.h"
#include "platform/prefs/preferences_store.h"
#include "platform/sdl/sdl_backend.h"
#include "support/game_harness.h"

namespace {

TEST(WindowLoop, RunsFramesAndQuitsThroughTheEngine) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  testing_support::GameHarness game;
  game.prefs().DeleteKey(game::kLastSession);  // the pause at quit writes it again
  platform::sdl::WindowConfig config;
  config.width = 270;
  config.height = 480;
  config.max_frames = 20;
  platform::sdl::WindowConfig::Stats stats;
  config.stats = &stats;
  EXPECT_EQ(platform::sdl::RunWindow(game.engine(), config), 0);
  EXPECT_EQ(game.engine().frame_count(), 20u);
  EXPECT_TRUE(game.engine().quit_requested());
  EXPECT_EQ(game.engine().scene(), nullptr) << "the scene is destroyed on quit";
  EXPECT_TRUE(game.prefs().HasKey(game::kLastSession)) << "quitting paused the game first";
  // A third of a second of a new game: nothing moves, so the picture is drawn once (or again
  // when the window reports itself shown or exposed), not once a frame.
  EXPECT_EQ(stats.frames, 20u);
  EXPECT_GE(stats.redraws, 1u);
  EXPECT_LE(stats.redraws, 3u);
  ::unsetenv("SDL_VIDEODRIVER");
}

TEST(WindowLoop, NoDisplayIsAClearFailureNotAnInvisibleGame) {
  // SDL would fall back to its offscreen driver here; the game must not run unseen.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("SDL_VIDEODRIVER");
  testing_support::GameHarness game;
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::sdl::RunWindow(game.engine(), {}), 2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no display"), std::string::npos) << err;
  EXPECT_EQ(game.engine().frame_count(), 0u);
}

TEST(WindowLoop, NoVideoIsAClearFailure) {
  ::setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
  testing_support::GameHarness game;
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::sdl::RunWindow(game.engine(), {}), 2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot open a window"), std::string::npos) << err;
  EXPECT_FALSE(game.engine().quit_requested()) << "nothing ran";
  ::unsetenv("SDL_VIDEODRIVER");
}

}  // namespace

// The player's input as the window receives it from the system (events pushed into SDL's queue
// between frames): clicks, the wheel, keys, typing, focus and the close button.
#include <SDL.h>

#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"

namespace {

void PushClick(float x, float y) {
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<Sint32>(x);
    e.button.y = static_cast<Sint32>(y);
    SDL_PushEvent(&e);
  }
}

void PushKey(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

// A key that types `text`, as the system sends it: the key, then the character typed.
void PushTypedKey(SDL_Keycode key, Uint16 mod, const char* text) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  SDL_strlcpy(t.text.text, text, sizeof t.text.text);
  SDL_PushEvent(&t);
}

void PushKey(SDL_Keycode key, Uint16 mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

void PushWindow(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  SDL_PushEvent(&e);
}

// A finger tap: touch positions are fractions of the window (540 x 960 here).
void PushTouch(float x, float y) {
  for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    e.tfinger.x = x / 540;
    e.tfinger.y = y / 960;
    SDL_PushEvent(&e);
  }
}

// A pinch: finger 7 comes down at (x, y), a second finger beside it, both move apart and lift.
void PushPinch(float x, float y) {
  auto push = [](Uint32 type, SDL_FingerID finger, float px, float py) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = px / 540;
    e.tfinger.y = py / 960;
    SDL_PushEvent(&e);
  };
  push(SDL_FINGERDOWN, 7, x, y);
  push(SDL_FINGERDOWN, 8, x + 60, y);
  push(SDL_FINGERMOTION, 7, x - 1, y);
  push(SDL_FINGERMOTION, 8, x + 90, y);
  push(SDL_FINGERUP, 8, x + 90, y);
  push(SDL_FINGERUP, 7, x - 1, y);
}

void PushCentreClick(platform::GameObject& o) {
  platform::Rect r = o.WorldRect();
  PushClick(r.cx(), r.cy());
}

TEST(WindowLoop, ThePlayersInputReachesTheGame) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  testing_support::HarnessOptions options;
  options.scene.dev_tools = true;
  options.before_boot = [](platform::PreferencesStore& prefs, platform::DataDirectory&) {
    prefs.SetFloat(game::kProdsSmashedFixed, 5);  // the pantry button is revealed
    prefs.SetFloat(game::kMoney, 5000);
  };
  testing_support::GameHarness game(options);
  auto& engine = game.engine();
  platform::sdl::WindowConfig config;
  config.width = 540;  // the canvas at scale 1: window points are canvas units
  config.height = 960;
  config.max_frames = 200;
  std::vector<std::string> failures;
  auto check = [&](bool ok, const char* what) {
    if (!ok) failures.push_back(what);
  };
  config.on_frame = [&](uint64_t frame) {
    platform::Scene& scene = *engine.scene();
    switch (frame) {
      case 2:
        PushCentreClick(*scene.Find("MainScreen/BottomBar/PantryButton"));
        break;
      case 4: {
        check(scene.Find("PantryPanel")->activeInHierarchy(), "a click opens the pantry");
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = -3;  // towards the player: the list moves up
        e.wheel.preciseY = -3;
        e.wheel.mouseX = 270;
        e.wheel.mouseY = 400;
        SDL_PushEvent(&e);
        break;
      }
      case 6: {
        auto* list = scene.Find("PantryPanel/ProductList")->GetComponent<platform::ScrollView>();
        check(list && list->offset() > 0, "the wheel scrolls the list under the pointer");
        platform::Rect close = scene.Find("PantryPanel/CloseButton")->WorldRect();
        PushPinch(close.cx(), close.cy());
        break;
      }
      case 8: {
        check(scene.Find("PantryPanel")->activeInHierarchy(), "a pinch that starts on a button does not press it");
        platform::Rect close = scene.Find("PantryPanel/CloseButton")->WorldRect();
        PushTouch(close.cx(), close.cy());
        break;
      }
      case 10:
        check(!scene.Find("PantryPanel")->activeInHierarchy(), "a touch on its close button closes it");
        PushKey(SDLK_d);  // with --dev: wipes the save and reloads
        break;
      case 12:
        check(game.prefs().GetFloat(game::kMoney) == 0, "the D key reaches the game");
        PushCentreClick(*scene.Find("Popups/DevToggle"));
        break;
      case 14:
        check(scene.Find("Popups/DevPanel")->activeInHierarchy(), "the DEV button opens the tools");
        PushCentreClick(*scene.Find("Popups/DevPanel/ProdIdField"));
        break;
      case 16: {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, "12", sizeof e.text.text);
        SDL_PushEvent(&e);
        PushKey(SDLK_BACKSPACE);
        break;
      }
      case 18: {
        auto* field = scene.Find("Popups/DevPanel/ProdIdField")->GetComponent<platform::InputField>();
        check(field && field->text() == "1", "typing and Backspace edit the focused field");
        PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
        break;
      }
      case 20:
        check(engine.paused(), "leaving the window pauses the game");
        PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
        break;
      case 22: {
        check(!engine.paused(), "coming back resumes it");
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        break;
      }
      default:
        break;
    }
  };
  platform::sdl::WindowConfig::Stats stats;
  config.stats = &stats;
  EXPECT_EQ(platform::sdl::RunWindow(engine, config), 0);
  for (const auto& f : failures) ADD_FAILURE() << f;
  EXPECT_LT(stats.frames, 30u) << "closing the window ends the loop";
  EXPECT_TRUE(engine.quit_requested());
  ::unsetenv("SDL_VIDEODRIVER");
}

// The game's keys as the system delivers them: number keys press the bar's buttons, Escape closes
// the topmost panel, "?" as typed (Shift+7 on the Russian layout, Shift+/ on the US one) and F1
// show and hide the list of keys, Enter confirms, and no key taps the product.
TEST(WindowLoop, TheGamesKeysArriveAsSdlKeyEvents) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  testing_support::HarnessOptions options;
  options.before_boot = [](platform::PreferencesStore& prefs, platform::DataDirectory&) {
    prefs.SetFloat(game::kProdsSmashedFixed, 5);
    prefs.SetFloat(game::kDishesCoockedFixed, 5);
  };
  testing_support::GameHarness game(options);
  auto& engine = game.engine();
  const float hp = game.prefs().GetFloat(game::kProdHp);
  platform::sdl::WindowConfig config;
  config.width = 270;
  config.height = 480;
  config.max_frames = 60;
  std::vector<std::string> failures;
  auto check = [&](bool ok, const char* what) {
    if (!ok) failures.push_back(what);
  };
  auto open = [&](const char* path) { return engine.scene()->Find(path)->activeInHierarchy(); };
  config.on_frame = [&](uint64_t frame) {
    switch (frame) {
      case 2: PushKey(SDLK_3, KMOD_NONE); break;
      case 4:
        check(open("PantryPanel"), "3 opens the pantry");
        PushKey(SDLK_ESCAPE, KMOD_NONE);
        break;
      case 6:
        check(!open("PantryPanel"), "Escape closes it");
        PushKey(SDLK_KP_4, KMOD_NONE);
        break;
      case 8:
        check(open("WeaponsPanel"), "keypad 4 opens the tools");
        PushTypedKey(SDLK_7, KMOD_LSHIFT, "?");  // the Russian layout
        break;
      case 10:
        check(open("Popups/KeysHelp"), "? shows the keys over the tools");
        PushKey(SDLK_ESCAPE, KMOD_NONE);
        break;
      case 12:
        check(!open("Popups/KeysHelp") && open("WeaponsPanel"), "Escape closes the list first");
        PushKey(SDLK_ESCAPE, KMOD_NONE);
        break;
      case 14:
        check(!open("WeaponsPanel"), "then the tools");
        PushKey(SDLK_F1, KMOD_NONE);
        break;
      case 16:
        check(open("Popups/KeysHelp"), "F1 shows the keys");
        PushKey(SDLK_F1, KMOD_NONE);
        break;
      case 18:
        check(!open("Popups/KeysHelp"), "F1 again hides them");
        PushTypedKey(SDLK_SLASH, KMOD_LSHIFT, "?");  // the US layout
        break;
      case 20:
        check(open("Popups/KeysHelp"), "? on the US layout shows them too");
        PushTypedKey(SDLK_SLASH, KMOD_LSHIFT, ".");  // the same key on the Russian layout
        break;
      case 22:
        check(open("Popups/KeysHelp"), "a typed \".\" is no \"?\"");
        PushKey(SDLK_ESCAPE, KMOD_NONE);
        for (SDL_Keycode k : {SDLK_SPACE, SDLK_RETURN, SDLK_KP_ENTER, SDLK_a, SDLK_SLASH}) PushKey(k, KMOD_NONE);
        break;
      case 26:
        check(game.prefs().GetFloat(game::kProdHp) == hp, "no key taps the product");
        break;
      default:
        break;
    }
  };
  EXPECT_EQ(platform::sdl::RunWindow(engine, config), 0);
  for (const auto& f : failures) ADD_FAILURE() << f;
  ::unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
