/*
 * Turns a save archive into one file's bytes and back: a header line with magic, format, payload
 * length and checksum, then a JSON payload. Encoding makes the payload first, because the header
 * describes it. Decoding goes the other way: the header is checked against the bytes, and only a
 * payload that matches is parsed and read entry by entry. Both decoders take these same steps and
 * differ in whether the list of files is kept. The first fault ends a decode, with the reason left
 * in the caller's optional outputs.
 */
#include "platform/save/save_archive.h"

#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/text/plural.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include <nlohmann/json.hpp>

namespace platform {

namespace {

using Json = nlohmann::ordered_json;

// JSON numbers cannot hold NaN or an infinity, so these three go out as strings, which ReadFloat
// takes back.
Json FloatValue(float v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // The float's own shortest digits, so that it reads back as the very same float.
  double d = 0;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  // Goes through the text because widening the float would drag its rounding error along: 0.1f
  // gives "0.1" and then the double 0.1, where a plain cast would be dumped as
  // 0.10000000149011612.
  std::from_chars(buf, res.ptr, d);
#else
  // A library without floating-point to_chars (the browser build, which keeps no backups).
  ParseDouble(FormatGeneral(v), d);
  // -0.0 compares equal to 0, so only signbit tells them apart; the sign is set here whatever the
  // parsed text gave.
  if (v == 0 && std::signbit(v)) d = -0.0;
#endif
  return d;
}

std::optional<float> ReadFloat(const Json& j) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    // NaN comes back as a plain quiet one; its sign and payload bits are not stored.
    if (s == "nan") return std::nanf("");
    if (s == "inf") return INFINITY;
    if (s == "-inf") return -INFINITY;
    return std::nullopt;
  }
  if (!j.is_number()) return std::nullopt;
  const double d = j.get<double>();
  // The largest float is 2^128 - 2^104, and half a step more (2^103) is where rounding would turn
  // to infinity. A double just above the largest float, such as 3.40282347e38, still rounds down
  // to it and is accepted; 1e39 is refused, so the cast below cannot overflow.
  constexpr double kLimit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
  if (!std::isfinite(d) || !(std::fabs(d) < kLimit)) return std::nullopt;
  return static_cast<float>(d);
}

std::optional<int32_t> ReadInt(const Json& j) {
  // A number written with a fraction or exponent is refused even when whole: 3.0 is not an int
  // here.
  if (!j.is_number_integer()) return std::nullopt;
  // Unsigned values are checked as unsigned first. Read as int64_t, 18446744073709551615 would
  // wrap to -1 and pass the range test below.
  if (j.is_number_unsigned()) {
    const auto v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
    return static_cast<int32_t>(v);
  }
  const auto v = j.get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

// Returns false so that a reader can refuse and leave in one statement; a null error is accepted.
bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// Appends to out while it checks, so after a failure out holds the keys before the bad one;
// ReadArchiveBody then drops the whole archive.
bool ReadKeys(const Json& keys, SaveSnapshot& out, std::string* error) {
  if (!keys.is_array()) return Fail(error, "is damaged (no list of keys)");
  std::set<std::string> seen;
  for (const Json& k : keys) {
    if (!k.is_object() || !k.contains("name") || !k["name"].is_string() || !k.contains("type") ||
        !k["type"].is_string() || !k.contains("value"))
      return Fail(error, "is damaged (a key without a name, type or value)");
    SavedKey key;
    key.name = k["name"].get<std::string>();
    const std::string type = k["type"].get<std::string>();
    const Json& value = k["value"];
    bool ok = false;
    if (type == "int") {
      auto v = ReadInt(value);
      ok = v.has_value();
      // The 0 only fills in for an unreadable value and never gets out: ok is tested before the
      // key is added. The float and text branches work the same way.
      key = SavedKey::Int(key.name, v.value_or(0));
    } else if (type == "float") {
      auto v = ReadFloat(value);
      ok = v.has_value();
      key = SavedKey::Float(key.name, v.value_or(0));
    } else if (type == "text") {
      ok = value.is_string();
      key = SavedKey::Text(key.name, ok ? value.get<std::string>() : std::string());
    } else {
      return Fail(error, "has key \"" + key.name + "\" of an unknown type \"" + type + "\"");
    }
    if (!ok) return Fail(error, "has key \"" + key.name + "\" whose value is not a " + type);
    if (key.name.empty()) return Fail(error, "has a key with an empty name");
    if (!seen.insert(key.name).second) return Fail(error, "has key \"" + key.name + "\" twice");
    out.keys.push_back(std::move(key));
  }
  return true;
}

bool ReadFiles(const Json& files, SaveSnapshot& out, std::string* error) {
  if (!files.is_array()) return Fail(error, "is damaged (no list of files)");
  // A repeated name is refused rather than resolved, since nothing here tells which of the two
  // contents is the right one.
  std::set<std::string> seen;
  for (const Json& f : files) {
    if (!f.is_object() || !f.contains("name") || !f["name"].is_string() ||
        !f.contains("content") || !f["content"].is_string())
      return Fail(error, "is damaged (a file without a name or content)");
    SavedFile file{f["name"].get<std::string>(), f["content"].get<std::string>()};
    if (!seen.insert(file.name).second) return Fail(error, "has file " + file.name + " twice");
    out.files.push_back(std::move(file));
  }
  return true;
}

}  // namespace

// The common reflected CRC-32, as in zip and PNG: "123456789" gives cbf43926, and empty input
// gives 0. The table is built once, at the first call, and initialization of a local static is
// thread-safe.
uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      // Eight shifts, one for each bit of the index. For i = 0x80, seven of them bring the bit
      // down to 1 and the eighth leaves 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::string EncodeSaveArchive(const SaveArchive& archive) {
  // The ordered JSON type keeps members as inserted, so equal archives encode to equal bytes.
  Json body;
  body["created"] = archive.created;
  body["reason"] = archive.reason;
  Json keys = Json::array();
  for (const SavedKey& key : archive.save.keys) {
    Json k;
    k["name"] = key.name;
    k["type"] = PrefTypeName(key.type);
    switch (key.type) {
      case PrefType::Int: k["value"] = key.int_value; break;
      case PrefType::Float: k["value"] = FloatValue(key.float_value); break;
      case PrefType::Text: k["value"] = key.text_value; break;
    }
    keys.push_back(std::move(k));
  }
  body["keys"] = std::move(keys);
  Json files = Json::array();
  for (const SavedFile& file : archive.save.files)
    files.push_back(Json{{"name", file.name}, {"content", file.content}});
  body["files"] = std::move(files);
  // A byte that is not UTF-8 (only a damaged file holds one) becomes U+FFFD rather than failing
  // the whole backup.
  const std::string payload = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  // Length and checksum are taken from the dumped text, after any replaced bytes, so they match
  // what is written. %.*s is used because a string_view need not end in a null, and %08x pads the
  // checksum to the eight digits the reader insists on.
  char header[96];
  std::snprintf(header, sizeof header, "%.*s %d %zu %08x\n", static_cast<int>(kSaveMagic.size()),
                kSaveMagic.data(), kSaveFormat, payload.size(),
                static_cast<unsigned>(Crc32(payload)));
  return header + payload;
}

namespace {

// Says why a file is refused, in words for the log and as a kind for the player's message.
struct Refusal {
  // Either pointer may be null when the caller does not want that answer.
  std::string* error;
  SaveProblem* problem;
  void operator()(SaveProblem kind, std::string why) const {
    if (problem) *problem = kind;
    Fail(error, std::move(why));
  }
};

// The header line (the magic, then format, length and checksum) checked against the bytes after
// it: the payload it vouches for, or nothing once refused.
std::optional<std::string_view> ReadVouchedPayload(std::string_view bytes, const Refusal& refuse) {
  if (bytes.size() > kMaxSaveFileBytes) {
    refuse(SaveProblem::kNotASave, "is too large to be a save (" + Counted(bytes.size(), "byte", "bytes") + ")");
    return std::nullopt;
  }
  // The size test comes before the index, so bytes[kSaveMagic.size()] is read only when it exists.
  if (bytes.substr(0, kSaveMagic.size()) != kSaveMagic ||
      bytes.size() <= kSaveMagic.size() || bytes[kSaveMagic.size()] != ' ') {
    // The start of a save cut right after its first bytes is a save cut short.
    const bool start_only = !bytes.empty() && bytes.size() <= kSaveMagic.size() &&
                            kSaveMagic.substr(0, bytes.size()) == bytes;
    // The first three characters of the magic alone count as incomplete; an empty file, or three
    // other characters, as not a save.
    refuse(start_only ? SaveProblem::kIncomplete : SaveProblem::kNotASave,
           "is not a Tap Kitchen save file");
    return std::nullopt;
  }
  // The bound keeps a file whose first newline lies far into the data from having all that text
  // taken for a header.
  const std::size_t eol = bytes.find('\n');
  if (eol == std::string_view::npos || eol > 80) {
    refuse(SaveProblem::kIncomplete, "is truncated or has a damaged header");
    return std::nullopt;
  }
  std::string_view rest = bytes.substr(kSaveMagic.size() + 1, eol - kSaveMagic.size() - 1);
  // Format, length, checksum: three fields separated by single spaces.
  auto take_field = [&rest]() {
    // On "1 2048 0a1b2c3d" three calls give "1", "2048" and "0a1b2c3d" and leave rest empty.
    // Without a space left, the field is all that remains.
    const std::size_t space = rest.find(' ');
    std::string_view field = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    return field;
  };
  // Declarators are initialized from left to right, so the three calls take the fields in the
  // order of the header.
  const std::string_view format_text = take_field(), length_text = take_field(),
                         crc_text = take_field();
  long long format = 0;
  unsigned long long length = 0;
  uint32_t crc = 0;
  auto parse = [](std::string_view s, auto& out, int base) {
    // The whole field must be the number: "12x", an empty field (from a double space) and a value
    // too large for out all fail.
    auto res = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return !s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size();
  };
  if (!parse(format_text, format, 10) || !parse(length_text, length, 10) ||
      crc_text.size() != 8 || !parse(crc_text, crc, 16) || !rest.empty() || format < 1) {
    refuse(SaveProblem::kDamaged, "has a damaged header");
    return std::nullopt;
  }
  // Tested before length and checksum, so a file of a later format is reported as newer even if
  // its payload would fail the checks below.
  if (format > kSaveFormat) {
    refuse(SaveProblem::kNewer, "was made by a newer version of the game (save format " + std::to_string(format) +
                    "; this one reads format " + std::to_string(kSaveFormat) + ")");
    return std::nullopt;
  }
  const std::string_view payload = bytes.substr(eol + 1);
  // Length goes before the checksum to tell a cut file from an altered one: 2000 bytes after a
  // header that says 2048 are incomplete, while 2048 bytes with one changed are damaged.
  if (payload.size() < length) {
    refuse(SaveProblem::kIncomplete, "is truncated (" + std::to_string(payload.size()) + " of " +
                    Counted(length, "byte", "bytes") + ")");
    return std::nullopt;
  }
  if (payload.size() > length) {
    refuse(SaveProblem::kDamaged, "has " + Counted(payload.size() - length, "byte", "bytes") +
                    " of extra data after the save");
    return std::nullopt;
  }
  if (Crc32(payload) != crc) {
    refuse(SaveProblem::kDamaged, "is damaged (its checksum does not match)");
    return std::nullopt;
  }
  // A view into the caller's bytes, not a copy: it is good only as long as they are.
  return payload;
}

// The save inside a payload whose checksum matched.
std::optional<SaveArchive> ReadArchiveBody(std::string_view payload, const Refusal& refuse,
                                           bool with_files) {
  // Counted while parsing, so that a file of a million tiny keys stops at the bound instead of
  // taking ten times its size in memory first.
  struct TooManyEntries {};
  // Counts closed JSON objects. Each key and each file is one and the body itself is another,
  // hence the + 1 in the limit: exactly kMaxSaveEntries entries pass, and one more throws.
  std::size_t objects = 0;
  Json body;
  try {
    // The last argument turns parse exceptions off, so bad JSON comes back as a discarded value,
    // tested below; the exception caught here is the callback's own.
    body = Json::parse(
        payload,
        [&objects, with_files](int depth, nlohmann::detail::parse_event_t event, Json& parsed) {
          if (event == nlohmann::detail::parse_event_t::object_end && ++objects > kMaxSaveEntries + 1)
            throw TooManyEntries{};
          // Not kept: the list of files and everything in it.
          if (!with_files && depth == 1 && event == nlohmann::detail::parse_event_t::key &&
              parsed == "files")
            return false;
          return true;
        },
        false);
  } catch (const TooManyEntries&) {
    refuse(SaveProblem::kDamaged, "has more than " + std::to_string(kMaxSaveEntries) + " keys and files");
    return std::nullopt;
  }
  if (body.is_discarded() || !body.is_object()) {
    refuse(SaveProblem::kDamaged, "is damaged (not a save inside)");
    return std::nullopt;
  }
  SaveArchive archive;
  // Date and reason are optional: when missing or not a string they keep their defaults, and the
  // save is still accepted.
  if (body.contains("created") && body["created"].is_string())
    archive.created = body["created"].get<std::string>();
  if (body.contains("reason") && body["reason"].is_string())
    archive.reason = body["reason"].get<std::string>();
  // Past the checksum the bytes are as they were written: a list that cannot be read was
  // written damaged.
  if (!body.contains("keys") || !ReadKeys(body["keys"], archive.save, refuse.error)) {
    // With no list at all ReadKeys never ran, so the reason is set here; otherwise it has set its
    // own. It knows nothing of the kind, which is added next.
    if (!body.contains("keys")) Fail(refuse.error, "is damaged (no list of keys)");
    if (refuse.problem) *refuse.problem = SaveProblem::kDamaged;
    return std::nullopt;
  }
  // Without with_files a missing list is no fault, and archive.save.files stays empty.
  if (with_files && (!body.contains("files") || !ReadFiles(body["files"], archive.save, refuse.error))) {
    if (!body.contains("files")) Fail(refuse.error, "is damaged (no list of files)");
    if (refuse.problem) *refuse.problem = SaveProblem::kDamaged;
    return std::nullopt;
  }
  archive.save.Sort();
  return archive;
}

}  // namespace

std::optional<SaveArchive> DecodeSaveArchive(std::string_view bytes, std::string* error,
                                             SaveProblem* problem) {
  // Set first, so that a success does not leave an old kind in the caller's variable. error is
  // written only on a refusal.
  if (problem) *problem = SaveProblem::kNone;
  const Refusal refuse{error, problem};
  const std::optional<std::string_view> payload = ReadVouchedPayload(bytes, refuse);
  if (!payload) return std::nullopt;
  return ReadArchiveBody(*payload, refuse, /*with_files=*/true);
}

std::optional<SaveArchive> DecodeSaveArchiveKeys(std::string_view bytes, std::string* error) {
  const Refusal refuse{error, nullptr};
  // The checksum covers the whole payload, so a changed byte in a file's content is refused here
  // too, though the files are not kept.
  const std::optional<std::string_view> payload = ReadVouchedPayload(bytes, refuse);
  if (!payload) return std::nullopt;
  return ReadArchiveBody(*payload, refuse, /*with_files=*/false);
}

}  // namespace platform
