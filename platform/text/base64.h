// Base64 (the standard alphabet, with padding): the save's text code, to copy and paste.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string Base64Encode(std::string_view bytes);
// The bytes of `text`; spaces and line breaks anywhere are ignored (a pasted code may be wrapped).
// nullopt for any other character outside the alphabet, or a length or padding that is wrong.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace platform
