// The browser's store keeps the desktop store's typed semantics: both stores answer the same
// reads after the same writes, and what the memory store hands over to be stored reads back
// exactly; a stored value that is damaged or foreign reads as the default with one log line.
#include "platform/prefs/memory_preferences_store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "support/game_harness.h"

namespace platform {
namespace {

// Members initialise in declaration order, and sqlite_ needs dir_ and log_ built before it; on
// teardown both stores end before the log and the directory. The one log serves both stores, so a
// test has to drain it before it counts lines for either.
class BothStores : public ::testing::Test {
 protected:
  BothStores() : log_(LogLevel::Off) { log_.SetCapture(true); }
  std::vector<std::pair<const char*, PreferencesStore*>> Stores() {
    return {{"sqlite", sqlite_.get()}, {"memory", &memory_}};
  }
  testing_support::TempDir dir_;
  DebugLog log_;
  std::unique_ptr<SqlitePreferencesStore> sqlite_ =
      SqlitePreferencesStore::Open(dir_.path() / "prefs.sqlite3", log_);
  MemoryPreferencesStore memory_{log_};
};

TEST_F(BothStores, AnswerTheSameTypedReads) {
  for (auto [name, store] : Stores()) {
    SCOPED_TRACE(name);
    store->SetInt("n", 7);
    store->SetFloat("x", 2.5f);
    store->SetString("s", "Яйцо");
    // Drops whatever the writes logged, so the counts below cover reads alone.
    log_.TakeCaptured();
    EXPECT_EQ(store->GetInt("n"), 7);
    EXPECT_EQ(store->GetFloat("n"), 0.0f) << "another type reads as that type's zero";
    EXPECT_EQ(store->GetFloat("n"), 0.0f);
    EXPECT_EQ(store->GetString("x"), "");
    // Three reads ask for the wrong type but only two lines appear: float of "n", whose repeat
    // stays quiet, and string of "x".
    EXPECT_EQ(log_.TakeCaptured().size(), 2u) << "one line per key and type asked";
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->TypeOf("s"), PrefType::Text);
    store->SetString("n", "now text");  // a write replaces the type
    EXPECT_EQ(store->GetString("n"), "now text");
    EXPECT_EQ(store->GetFloat("n"), 0.0f);
    // The single line is the float read of "n". The read of "missing" since the last drain added
    // none, so an absent key is silent, unlike a mistyped one.
    EXPECT_EQ(log_.TakeCaptured().size(), 1u) << "logged again after the key was written";
    store->DeleteKey("x");
    EXPECT_FALSE(store->HasKey("x"));
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"n", "s"}));
    store->DeleteAll();
    EXPECT_TRUE(store->Keys().empty());
  }
}

TEST(MemoryStore, OneUnitPerCommitWithItsKeysAndFilesThatReadsBackExactly) {
  DebugLog log(LogLevel::Off);
  log.SetCapture(true);
  MemoryPreferencesStore a(log);
  std::vector<MemoryPreferencesStore::Unit> units;
  // Copies each unit, because the checks run only after later commits.
  a.SetCommitSink([&](const MemoryPreferencesStore::Unit& u) { units.push_back(u); });
  const float floats[] = {19.99998f, -0.0f, 1e-45f, std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (int i = 0; i < 5; ++i) a.SetFloat("f" + std::to_string(i), floats[i]);
  a.SetInt("min", std::numeric_limits<int32_t>::min());
  // The explicit length keeps the embedded NUL; built from the bare literal, the string would end
  // after "a".
  a.SetString("text", std::string("a\0b:c", 5));
  a.SetInt("gone", 1);
  a.StageFile("product_0.json", std::string("{\"prod_count\":3}"));
  a.CommitChanges();
  a.CommitChanges();  // nothing changed since: no unit
  a.DeleteKey("gone");
  a.StageFile("order.json", std::nullopt);
  a.StageFile("product_0.json", std::string("{\"prod_count\":4}"));
  a.CommitChanges();
  ASSERT_EQ(units.size(), 2u);
  // Five floats plus "min", "text" and "gone".
  EXPECT_EQ(units[0].keys.size(), 8u);
  ASSERT_EQ(units[0].files.size(), 1u);
  // A unit carries only what changed since the last one, so the seven untouched keys are not sent
  // again.
  ASSERT_EQ(units[1].keys.size(), 1u);
  EXPECT_EQ(units[1].keys[0].first, "gone");
  EXPECT_FALSE(units[1].keys[0].second) << "a deletion";
  ASSERT_EQ(units[1].files.size(), 2u) << "the keys and files of a commit travel together";
  EXPECT_EQ(units[1].files[0], (std::pair<std::string, std::optional<std::string>>{"order.json", std::nullopt}));
  EXPECT_EQ(a.HeldFile("product_0.json"), std::optional<std::optional<std::string>>(std::string("{\"prod_count\":4}")))
      << "the game reads what it wrote";

  // The units, stored and loaded again, give the same values, bit for bit.
  MemoryPreferencesStore b(log);
  // Oldest unit first, so a later value would replace an earlier one. Deletions are skipped, which
  // leaves "gone" in b with the value from the first unit.
  for (const auto& unit : units)
    for (const auto& [key, value] : unit.keys)
      if (value) b.Load(key, *value);
  // Compared as bits because == would accept 0.0 for -0.0 and would reject a NaN that came back
  // intact.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(std::bit_cast<uint32_t>(b.GetFloat("f" + std::to_string(i))), std::bit_cast<uint32_t>(floats[i]));
  EXPECT_EQ(b.GetInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(b.GetString("text"), std::string("a\0b:c", 5));
  EXPECT_FALSE(b.has_changes()) << "loading is not a change";
}

TEST(MemoryStore, ADamagedOrForeignValueGivesTheDefaultAndOneLine) {
  // Among these are a type with no number, digits followed by letters, an integer beyond 32 bits
  // (99999999999), an unknown type letter and plain JSON.
  const char* damaged[] = {"", "i", "i:", "i:12x", "i:99999999999", "f:123", "f:zzzzzzzz", "q:1",
                           "{\"Money\":5}"};
  for (const char* value : damaged) {
    SCOPED_TRACE(value);
    DebugLog log(LogLevel::Off);
    log.SetCapture(true);
    MemoryPreferencesStore store(log);
    store.Load("Money", value);
    EXPECT_FALSE(store.HasKey("Money"));
    EXPECT_EQ(store.GetFloat("Money"), 0.0f);
    // Exactly one line for the load, the HasKey and the read together: a rejected value is
    // reported once and then behaves like a missing key.
    EXPECT_EQ(log.TakeCaptured().size(), 1u);
  }
}

}  // namespace
}  // namespace platform
