// Picture names: "emoji:1F95A" or "emoji:1F1F7-1F1FA" stand for colour emoji, which every backend
// draws from its own emoji font.
#pragma once

#include <string>

namespace platform::paint {

// The picture's emoji as UTF-8; empty when the name is not a well-formed emoji picture.
std::string EmojiUtf8(const std::string& picture);

// The first UTF-8 character of `s` (upper-cased when it is an ASCII letter), "?" for nothing:
// the letter on the tile drawn in place of a picture the backend lacks.
std::string FirstLetter(const std::string& s);

}  // namespace platform::paint
