/*
 * Packs bytes into text three at a time, as four 6-bit indexes into one shared alphabet, and reads
 * text back through a table inverted from that same alphabet, so the two directions cannot drift
 * apart. Decoding collects symbols into a 24-bit group and emits bytes once four have arrived. Any
 * irregularity drops the whole result instead of returning a prefix.
 */
#include "platform/text/base64.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                       static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  const std::size_t left = bytes.size() - i;
  if (left > 0) {
    // The missing low bytes count as zero: "M" (0x4D) gives indexes 19 and 16, so "TQ==", and "Ma"
    // gives "TWE=".
    uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (left == 2) n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += left == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  static const std::array<int8_t, 256> value = [] {
    std::array<int8_t, 256> v{};
    v.fill(-1);
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return v;
  }();
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t group = 0;
  int count = 0, padding = 0;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      ++padding;
      // Six zero bits hold the pad's place, so "TQ==" ends as 0x4D0000 and the top byte is still
      // 'M'.
      group <<= 6;
      ++count;
    } else {
      const int8_t v = value[static_cast<unsigned char>(c)];
      if (v < 0 || padding > 0) return std::nullopt;  // a letter after the padding
      group = group << 6 | static_cast<uint32_t>(v);
      ++count;
    }
    if (count == 4) {
      // Refuses "====", and also a further group of pads, since padding stays at 3 after a padded
      // group.
      if (padding > 2) return std::nullopt;
      out += static_cast<char>(group >> 16);
      if (padding < 2) out += static_cast<char>((group >> 8) & 0xFF);
      if (padding < 1) out += static_cast<char>(group & 0xFF);
      group = 0;
      count = 0;
      if (padding > 0) padding = 3;  // nothing may follow a padded group
    }
  }
  if (count != 0) return std::nullopt;
  return out;
}

}  // namespace platform
