// Every product's and dish's picture, and the effects' own, exist in the colour emoji font the
// window draws them from (a missing one would show as a letter tile).
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "game/data/pictures.h"
#include "platform/paint/emoji_name.h"
#include "platform/sdl/sdl_paint_sink.h"

namespace {

TEST(PicturesFont, EveryPictureIsInTheEmojiFont) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  {
    platform::sdl::SdlPaintSink sink(renderer);
    ASSERT_TRUE(sink.have_emoji_font()) << "the emoji font is at " << platform::sdl::kEmojiPath;
    std::vector<std::string> pictures = game::ProductPictures();
    for (const std::string& d : game::DishPictures()) pictures.push_back(d);
    for (const char* own : {"emoji:1F4A5", "emoji:1F389"}) pictures.emplace_back(own);  // burst, flourish
    for (const std::string& p : pictures) {
      float w = 0, h = 0;
      EXPECT_TRUE(sink.PictureSize(platform::paint::EmojiUtf8(p), w, h)) << p;
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

}  // namespace
