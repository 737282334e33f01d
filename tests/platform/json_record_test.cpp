/*
 * Checks that a record described by one visitor function can be written as JSON and read back
 * without loss, and that bad text leaves the target as it was. The same Fields call serves both
 * directions: WriteRecord produces text from it, while ReadRecord and OverlayRecord fill members
 * through it. Both readers return an optional error, so std::nullopt means success. They differ in
 * where they start: ReadRecord from defaults or a given base, OverlayRecord from what the target
 * already holds.
 */
#include "platform/storage/json_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace platform {
namespace {

struct Sample {
  std::string name = "Soup";
  int32_t count = 3;
  int64_t total = 10;
  float price = 19.99998f;
  double rate = 0.5;
  bool open = true;
  std::vector<int32_t> levels = {1, 2};

  // The order of these calls is the order of keys in the output. A member left out here would be
  // neither written nor read, though operator== would still compare it.
  template <class V>
  void Fields(V& v) {
    v("name", name);
    v("count", count);
    v("total", total);
    v("price", price);
    v("rate", rate);
    v("open", open);
    v("levels", levels);
  }
  bool operator==(const Sample&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Sample's namespace;
// failed comparisons then print JSON instead of raw bytes.
void PrintTo(const Sample& s, std::ostream* os) { *os << WriteRecord(s, JsonStyle::Compact); }

TEST(JsonRecord, IndentedOutputKeepsDeclarationOrder) {
  Sample s;
  EXPECT_EQ(WriteRecord(s),
            "{\n"
            "    \"name\": \"Soup\",\n"
            "    \"count\": 3,\n"
            "    \"total\": 10,\n"
            "    \"price\": 19.99998,\n"
            "    \"rate\": 0.5,\n"
            "    \"open\": true,\n"
            "    \"levels\": [\n"
            "        1,\n"
            "        2\n"
            "    ]\n"
            "}");
  EXPECT_EQ(WriteRecord(s, JsonStyle::Compact),
            R"({"name":"Soup","count":3,"total":10,"price":19.99998,"rate":0.5,"open":true,"levels":[1,2]})");
}

TEST(JsonRecord, RoundTripIsExact) {
  Sample s;
  s.name = "Борщ \"с\" \\ сметаной\n";
  s.count = INT32_MIN;
  // INT64_MAX has no exact double (the nearest is 2^63), so a reader that went through double
  // would fail here.
  s.total = INT64_MAX;
  s.price = 0.15000001f;
  // The sum is 0.30000000000000004, which needs all 17 significant digits to come back equal.
  s.rate = 0.1 + 0.2;
  // The largest float is about 3.40282347e38, but its shortest text, 3.4028235e38, lies slightly
  // above that. A reader must round to float before judging overflow, or it would refuse a valid
  // value.
  for (float edge : {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::denorm_min()}) {
    Sample e;
    e.price = edge;
    Sample edge_back;
    ASSERT_EQ(ReadRecord(WriteRecord(e), edge_back), std::nullopt) << edge;
    EXPECT_EQ(edge_back.price, edge);
  }
  s.open = false;
  s.levels = {INT32_MAX, 0, -5};
  Sample back;
  back.levels.clear();
  ASSERT_EQ(ReadRecord(WriteRecord(s), back), std::nullopt);
  EXPECT_EQ(back, s);
  ASSERT_EQ(ReadRecord(WriteRecord(s, JsonStyle::Compact), back), std::nullopt);
  EXPECT_EQ(back, s);
}

TEST(JsonRecord, OverlayKeepsWhatTheTextLacksReadStartsFresh) {
  Sample existing;
  existing.name = "Stew";
  existing.count = 50;
  ASSERT_EQ(OverlayRecord(R"({"count": 7, "unknown": {"deep": [1, 2]}, "price": 2})", existing),
            std::nullopt);
  EXPECT_EQ(existing.name, "Stew");  // missing: kept
  EXPECT_EQ(existing.count, 7);
  EXPECT_EQ(existing.price, 2.0f);  // an integer is a fine float

  Sample fresh;
  fresh.name = "ignored";
  ASSERT_EQ(ReadRecord(R"({"count": 7})", fresh), std::nullopt);
  EXPECT_EQ(fresh.name, "Soup");  // defaults of a new record
  EXPECT_EQ(fresh.count, 7);

  // The third argument replaces the type's defaults as the starting point, so an empty object
  // yields the base's total of 99.
  Sample from_template;
  Sample base;
  base.total = 99;
  ASSERT_EQ(ReadRecord(R"({})", from_template, base), std::nullopt);
  EXPECT_EQ(from_template.total, 99);
  // 3.0 is a whole number and reads as one.
  ASSERT_EQ(OverlayRecord(R"({"count": 3.0, "total": -2e3})", existing), std::nullopt);
  EXPECT_EQ(existing.count, 3);
  EXPECT_EQ(existing.total, -2000);
}

TEST(JsonRecord, BadTextIsAnErrorAndChangesNothing) {
  // Several rows sit just past a limit: 2147483648 is INT32_MAX + 1, and 9223372036854775807.0
  // becomes 2^63 once it is a double. 3.40282357e38 is past the midpoint above the largest float,
  // so it rounds to infinity.
  const char* bad[] = {
      "",
      "not json",
      "{\"count\": 1",
      "[1, 2]",
      "\"text\"",
      "null",
      "42",
      R"({"count": "7"})",
      R"({"count": 1e12})",
      R"({"count": 2147483648})",
      R"({"count": -2147483649})",
      R"({"count": 3.5})",
      R"({"count": true})",
      R"({"count": null})",
      R"({"total": 9223372036854775808})",
      R"({"total": 9.3e18})",
      R"({"total": 9223372036854775807.0})",
      R"({"total": -9.3e18})",
      R"({"total": 18446744073709551615})",
      R"({"price": 1e39})",
      R"({"price": 3.40282357e38})",
      R"({"price": 1e400})",
      R"({"rate": 1e400})",
      R"({"rate": -1e400})",
      R"({"rate": NaN})",
      R"({"rate": Infinity})",
      R"({"rate": "0.5"})",
      R"({"open": 1})",
      R"({"name": 5})",
      R"({"name": null})",
      R"({"levels": [1, "2"]})",
      R"({"levels": [1, 2.5]})",
      R"({"levels": [1, 3000000000]})",
      R"({"levels": {"a": 1}})",
      R"({"count": 5, "name": 5})",  // a good field before a bad one is not applied either
      "{\"name\": \"\xff\xfe\"}",   // not UTF-8
  };
  for (const char* text : bad) {
    Sample s;
    // Differs from the default of 3, so a failed read that reset the record to defaults would be
    // noticed.
    s.count = 5;
    const Sample before = s;
    auto error = OverlayRecord(text, s);
    EXPECT_TRUE(error) << text;
    EXPECT_EQ(s, before) << text;
    Sample r = before;
    EXPECT_TRUE(ReadRecord(text, r)) << text;
    EXPECT_EQ(r, before) << text;
  }
}

TEST(JsonRecord, DeepNestingIsAnErrorNotACrash) {
  std::string deep(200000, '[');
  Sample s;
  EXPECT_TRUE(OverlayRecord(deep, s));
  // These brackets balance and sit under an unknown key, so the value is skipped and the read
  // succeeds. A parser that recursed once per level could exhaust the stack here.
  std::string nested = R"({"unknown": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_EQ(OverlayRecord(nested, s), std::nullopt);
}

TEST(JsonRecord, NonFiniteAndOddValuesAreWrittenSafely) {
  Sample s;
  s.price = std::numeric_limits<float>::infinity();
  s.rate = std::nan("");
  // The stray byte is replaced by U+FFFD, which is EF BF BD in UTF-8, so the output stays valid
  // text.
  s.name = "bad \xff utf-8";
  const std::string text = WriteRecord(s, JsonStyle::Compact);
  EXPECT_NE(text.find("\"price\":null"), std::string::npos) << text;
  EXPECT_NE(text.find("\"rate\":null"), std::string::npos) << text;
  EXPECT_NE(text.find("bad \xEF\xBF\xBD utf-8"), std::string::npos) << text;
  // Reading it back is an error (null is no number): the caller's defaults stand.
  Sample back;
  EXPECT_TRUE(ReadRecord(text, back));
}

}  // namespace
}  // namespace platform
