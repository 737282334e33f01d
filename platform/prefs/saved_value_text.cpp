/*
 * Converts a saved value to a tagged text and back, with the tag in the first character and a
 * colon in the second. Decoding is strict, and LoadEncoded passes only texts that decode to the
 * store.
 */
#include "platform/prefs/saved_value_text.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/log/debug_log.h"
#include "platform/prefs/saved_store.h"

namespace platform {

std::string EncodeSavedValue(const SavedValue& value) {
  switch (value.type) {
    case PrefType::Int: return "i:" + std::to_string(value.i);
    case PrefType::Float: {
      char hex[9];
      uint32_t bits = 0;
      // Copying the bits keeps the float exact: 1.0f becomes f:3f800000.
      std::memcpy(&bits, &value.f, sizeof bits);
      std::snprintf(hex, sizeof hex, "%08x", bits);
      return std::string("f:") + hex;
    }
    case PrefType::Text: return "s:" + value.text;
  }
  return {};
}

std::optional<SavedValue> DecodeSavedValue(std::string_view encoded) {
  // Two characters are enough: "s:" is an empty text.
  if (encoded.size() < 2 || encoded[1] != ':') return std::nullopt;
  const std::string_view body = encoded.substr(2);
  const char* end = body.data() + body.size();
  SavedValue v;
  switch (encoded[0]) {
    case 'i': {
      v.type = PrefType::Int;
      auto [p, ec] = std::from_chars(body.data(), end, v.i);
      // The whole body must be one number in range: "i:12x" stops before the end and
      // "i:3000000000" overflows, so both are refused.
      if (body.empty() || ec != std::errc() || p != end) return std::nullopt;
      return v;
    }
    case 'f': {
      v.type = PrefType::Float;
      uint32_t bits = 0;
      auto [p, ec] = std::from_chars(body.data(), end, bits, 16);
      // Exactly eight digits are required, so a shortened text is not read as another float.
      if (body.size() != 8 || ec != std::errc() || p != end) return std::nullopt;
      std::memcpy(&v.f, &bits, sizeof bits);
      return v;
    }
    case 's':
      v.type = PrefType::Text;
      v.text.assign(body);
      return v;
    default:
      return std::nullopt;
  }
}

void LoadEncoded(SavedStore& store, std::string_view key, std::string_view encoded, DebugLog& log) {
  if (auto value = DecodeSavedValue(encoded)) {
    store.Load(std::string(key), std::move(*value));
    return;
  }
  // At most 40 bytes of the value are quoted, to keep the line short.
  log.Warn("Prefs: key \"" + std::string(key) + "\" has a value that is not a stored value (\"" +
           std::string(encoded.substr(0, 40)) + "\") and is ignored");
}

}  // namespace platform
