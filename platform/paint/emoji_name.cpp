/*
 * Turns picture names into UTF-8 and picks a fallback letter. EmojiUtf8 splits the name after its
 * prefix into hexadecimal code points, checks each one and appends its bytes through AppendUtf8;
 * one bad part rejects the whole name. FirstLetter works from the lead byte alone.
 */
#include "platform/paint/emoji_name.h"

#include <cstdint>
#include <string_view>

namespace platform::paint {

namespace {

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
    // 0x1F95A takes this branch and becomes F0 9F A5 9A.
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string EmojiUtf8(const std::string& picture) {
  constexpr std::string_view kPrefix = "emoji:";
  if (picture.compare(0, kPrefix.size(), kPrefix) != 0) return {};
  std::string out;
  std::size_t at = kPrefix.size();
  while (at < picture.size()) {
    std::size_t end = picture.find_first_of("-_ ", at);
    if (end == std::string::npos) end = picture.size();
    std::string hex = picture.substr(at, end - at);
    // Six digits at most keep stoul within range, and an empty part, as between two separators, is
    // refused.
    if (hex.empty() || hex.size() > 6 ||
        hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return {};
    auto cp = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
    // Zero, surrogates and values above 0x10FFFF are not encodable characters here.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    AppendUtf8(out, cp);
    if (end + 1 == picture.size()) return {};  // a separator with nothing after it
    at = end + 1;
  }
  return out;
}

std::string FirstLetter(const std::string& s) {
  if (s.empty()) return "?";
  std::size_t n = 1;
  auto lead = static_cast<unsigned char>(s[0]);
  if (lead >= 0xF0) n = 4;
  else if (lead >= 0xE0) n = 3;
  else if (lead >= 0xC0) n = 2;
  // substr stops at the end of the string, so a cut-off sequence gives fewer than n bytes.
  std::string out = s.substr(0, n);
  if (n == 1 && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

}  // namespace platform::paint
