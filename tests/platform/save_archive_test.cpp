// The save file and its text code: what goes in comes out exactly, and a damaged file is told
// apart from a good one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "platform/save/save_archive.h"
#include "platform/text/base64.h"

namespace {

using platform::SavedKey;

// Sends one archive through encoding and decoding and compares field by field. The values are
// those a text format loses most easily: extremes, infinities, NaN, negative zero, escapes,
// non-ASCII text and empty strings.
TEST(SaveArchive, EveryValueComesBackExactly) {
  platform::SaveArchive in;
  in.created = "2026-12-23 18:40:00 +0100";
  in.reason = "quit";
  const float kFloats[] = {0.1f, 7.123457f, -0.0f, std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::denorm_min(), -3e38f, 16777217.0f,
                           INFINITY, -INFINITY};
  for (std::size_t i = 0; i < std::size(kFloats); ++i)
    in.save.keys.push_back(SavedKey::Float("F" + std::to_string(i), kFloats[i]));
  in.save.keys.push_back(SavedKey::Float("Nan", std::nanf("")));
  in.save.keys.push_back(SavedKey::Int("IntMax", INT32_MAX));
  in.save.keys.push_back(SavedKey::Int("IntMin", INT32_MIN));
  // Mixes multi-byte letters with quotes, a newline, a tab and a backslash, which all have to
  // survive the quoting inside the encoded body.
  in.save.keys.push_back(SavedKey::Text("Text", "Помощники \"собрали\"\n\t\\"));
  in.save.keys.push_back(SavedKey::Text("Empty", ""));
  in.save.files.push_back({"order.json", "{\n    \"dish_ids\": [1]\n}"});
  in.save.files.push_back({"empty.json", ""});
  // Done before encoding, because the checks below pair keys by position and compare the file
  // lists in order.
  in.save.Sort();

  std::string error;
  auto out = platform::DecodeSaveArchive(platform::EncodeSaveArchive(in), &error);
  ASSERT_TRUE(out) << error;
  EXPECT_EQ(out->created, in.created);
  EXPECT_EQ(out->reason, in.reason);
  ASSERT_EQ(out->save.keys.size(), in.save.keys.size());
  for (std::size_t i = 0; i < in.save.keys.size(); ++i) {
    const SavedKey& a = in.save.keys[i];
    const SavedKey& b = out->save.keys[i];
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.type, a.type) << a.name;
    // All three value fields are compared whatever the key's type, so a decoder that filled in a
    // field the type does not use would be caught too.
    EXPECT_EQ(b.int_value, a.int_value) << a.name;
    // Comparing the floats directly would not do: -0.0 equals 0.0, which would hide a lost sign,
    // and NaN never equals itself, which would fail a correct result.
    EXPECT_EQ(std::bit_cast<uint32_t>(b.float_value), std::bit_cast<uint32_t>(a.float_value))
        << a.name << " keeps its exact bits";
    EXPECT_EQ(b.text_value, a.text_value) << a.name;
  }
  EXPECT_EQ(out->save.files, in.save.files);

  // A look at the keys alone: the same time, reason and keys, and no file.
  auto keys = platform::DecodeSaveArchiveKeys(platform::EncodeSaveArchive(in), &error);
  ASSERT_TRUE(keys) << error;
  EXPECT_EQ(keys->created, in.created);
  EXPECT_EQ(keys->reason, in.reason);
  ASSERT_EQ(keys->save.keys.size(), in.save.keys.size());
  for (std::size_t i = 0; i < in.save.keys.size(); ++i)
    EXPECT_EQ(std::bit_cast<uint32_t>(keys->save.keys[i].float_value),
              std::bit_cast<uint32_t>(out->save.keys[i].float_value))
        << in.save.keys[i].name;
  EXPECT_EQ(keys->save.keys[in.save.keys.size() - 1].text_value, in.save.keys.back().text_value);
  EXPECT_TRUE(keys->save.files.empty());
}

// A save is a header line followed by the body. The header holds the magic word, the format
// number, the body's length in bytes and its CRC-32 as eight hex digits. Each case spoils one of
// these or the body and expects the message for that kind of damage.
TEST(SaveArchive, TheHeaderTellsDamageApart) {
  platform::SaveArchive in;
  in.save.keys.push_back(SavedKey::Int("HatLevel", 3));
  const std::string good = platform::EncodeSaveArchive(in);
  struct Case {
    std::string bytes;
    const char* says;
  };
  const std::string body = good.substr(good.find('\n') + 1);
  // The order of the decoder's checks shows here: format 7 comes with a zero checksum and is still
  // reported as newer, and a body one byte short is called truncated rather than corrupt. Format 0
  // counts as header damage, not as an old version.
  const Case cases[] = {
      {good.substr(0, 10), "not a Tap Kitchen save"},
      {"TAPKITCHEN-SAVE 1 12", "damaged header"},
      {"TAPKITCHEN-SAVE x 12 00000000\n", "damaged header"},
      {"TAPKITCHEN-SAVE 0 2 00000000\n{}", "damaged header"},
      {"TAPKITCHEN-SAVE 7 2 00000000\n{}", "newer version of the game (save format 7"},
      {good.substr(0, good.size() - 1), "truncated"},
      {good + "\n", "1 byte of extra data"},
      {"TAPKITCHEN-SAVE 1 2 " + [] {
         // Eight hex digits and the terminating zero. The checksum is computed for real, so the
         // decoder gets past it and has to refuse the body for what it contains.
         char b[9];
         std::snprintf(b, sizeof b, "%08x", platform::Crc32("[]"));
         return std::string(b);
       }() + "\n[]",
       "not a save inside"},
  };
  for (const Case& c : cases) {
    std::string error, keys_error;
    EXPECT_FALSE(platform::DecodeSaveArchive(c.bytes, &error)) << c.bytes;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.bytes << " -> " << error;
    EXPECT_FALSE(platform::DecodeSaveArchiveKeys(c.bytes, &keys_error)) << c.bytes;
    // Both decoders must give the same reason, so a caller that looks only at the keys can show
    // the same message.
    EXPECT_EQ(keys_error, error) << "the keys alone are refused alike";
  }
  // Every single flipped bit of the body is caught, by the look at the keys alone too.
  for (std::size_t i = 0; i < body.size(); ++i) {
    std::string bad = good;
    // The difference in sizes is the length of the header line with its newline, so index i counts
    // from the start of the body. One bit of that byte changes and the length stays right, which
    // leaves the checksum to catch it; a CRC-32 detects any single-bit error.
    bad[good.size() - body.size() + i] ^= 0x04;
    std::string error;
    EXPECT_FALSE(platform::DecodeSaveArchive(bad, &error)) << "byte " << i;
    EXPECT_FALSE(platform::DecodeSaveArchiveKeys(bad, &error)) << "byte " << i;
  }
}

// A save holds a few hundred keys and files; 4096 in all still read, one more does not (the
// reading stops there rather than holding the whole of a huge file's entries in memory).
TEST(SaveArchive, AtMost4096KeysAndFilesAreRead) {
  // The limit applies to keys and files together: 4000 + 96 is exactly 4096 and reads, and one
  // more file is refused. The last row passes the limit with keys alone.
  for (const auto& [keys, files, read] : {std::tuple{4000, 96, true}, std::tuple{4000, 97, false},
                                          std::tuple{100000, 0, false}}) {
    platform::SaveArchive in;
    for (int i = 0; i < keys; ++i) in.save.keys.push_back(SavedKey::Int("K" + std::to_string(i), i));
    for (int i = 0; i < files; ++i) in.save.files.push_back({"f" + std::to_string(i) + ".json", "{}"});
    in.save.Sort();
    std::string error;
    // The encoder writes however many entries it is given; the limit is enforced only in reading.
    auto out = platform::DecodeSaveArchive(platform::EncodeSaveArchive(in), &error);
    EXPECT_EQ(out.has_value(), read) << keys << " keys, " << files << " files: " << error;
    if (read) EXPECT_EQ(out->save, in.save);
    else EXPECT_EQ(error, "has more than 4096 keys and files");
  }
}

TEST(Base64, RoundTripsAndRefusesWhatIsNotACode) {
  // Lengths from zero to four bytes cover every padding: none, two signs for "f" and one for "fo".
  // The last string needs its explicit length because it begins with a zero byte.
  for (std::string bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                            std::string("foob"), std::string("\0\xff\x10\x80", 4)}) {
    const std::string code = platform::Base64Encode(bytes);
    EXPECT_EQ(code.size() % 4, 0u);
    EXPECT_EQ(platform::Base64Decode(code), bytes) << code;
  }
  EXPECT_EQ(platform::Base64Encode("foobar"), "Zm9vYmFy");
  // Spaces and line breaks are skipped wherever they stand, so a code that was wrapped or pasted
  // with blanks around it still decodes.
  EXPECT_EQ(platform::Base64Decode(" Zm9v\r\nYmE=\n"), "fooba");
  // In order: a length that is not a multiple of four, a character outside the alphabet, data
  // after the padding, too much padding, and a padding sign before a letter.
  for (const char* bad : {"Zm9", "Zm9v!mFy", "Zg==Zg==", "Z===", "Zm=v"})
    EXPECT_FALSE(platform::Base64Decode(bad)) << bad;
}

}  // namespace
