#include "platform/sdl/sdl_clipboard.h"

#include <SDL.h>

namespace platform::sdl {

std::string SdlClipboard::GetText() const {
  char* text = SDL_GetClipboardText();  // "" (never nullptr) when it holds no text
  std::string copy = text ? text : "";
  SDL_free(text);
  return copy;
}

bool SdlClipboard::SetText(std::string_view text) {
  return SDL_SetClipboardText(std::string(text).c_str()) == 0;
}

}  // namespace platform::sdl
