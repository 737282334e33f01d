// The save in memory answers the same over either sink: the desktop's SQLite store and a sink
// that only records its units (as the browser's hands them to the page); what it hands over,
// stored as text and loaded again, reads back exactly; a stored text that is damaged or foreign
// is no value.
#include "platform/prefs/saved_store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "platform/log/debug_log.h"
#include "platform/prefs/saved_value_text.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "support/game_harness.h"

namespace platform {
namespace {

// The edge the machine lacks: the page's script, here a list of the units it was handed.
class RecordingSink final : public SaveSink {
 public:
  explicit RecordingSink(std::vector<SaveUnit>* units) : units_(units) {}
  void Submit(SaveUnit unit) override {
    if (units_) units_->push_back(std::move(unit));
  }
  void Wait(SaveUnit unit, bool) override {
    if (!unit.empty()) Submit(std::move(unit));
  }
  bool Replace(SaveUnit unit, std::string*) override {
    Submit(std::move(unit));
    return true;
  }
  bool keys_failing() const override { return false; }
  bool files_failing() const override { return false; }
  bool TakesFileName(std::string_view) const override { return true; }
  std::string where() const override { return "memory"; }

 private:
  std::vector<SaveUnit>* units_;
};

std::unique_ptr<SavedStore> InMemory(DebugLog& log, std::vector<SaveUnit>* units = nullptr) {
  return std::make_unique<SavedStore>(log, std::make_unique<RecordingSink>(units));
}

class BothStores : public ::testing::Test {
 protected:
  BothStores() : log_(LogLevel::Off) { log_.SetCapture(true); }
  std::vector<std::pair<const char*, PreferencesStore*>> Stores() {
    return {{"sqlite", sqlite_.get()}, {"memory", memory_.get()}};
  }
  testing_support::TempDir dir_;
  DebugLog log_;
  std::unique_ptr<SqlitePreferencesStore> sqlite_ =
      SqlitePreferencesStore::Open(dir_.path() / "prefs.sqlite3", log_);
  std::unique_ptr<SavedStore> memory_ = InMemory(log_);
};

TEST_F(BothStores, AnswerTheSameTypedReads) {
  for (auto [name, store] : Stores()) {
    SCOPED_TRACE(name);
    store->SetInt("n", 7);
    store->SetFloat("x", 2.5f);
    store->SetString("s", "Яйцо");
    log_.TakeCaptured();
    EXPECT_EQ(store->GetInt("n"), 7);
    EXPECT_EQ(store->GetFloat("n"), 0.0f) << "another type reads as that type's zero";
    EXPECT_EQ(store->GetFloat("n"), 0.0f);
    EXPECT_EQ(store->GetString("x"), "");
    EXPECT_EQ(log_.TakeCaptured().size(), 2u) << "one line per key and type asked";
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->TypeOf("s"), PrefType::Text);
    store->SetString("n", "now text");  // a write replaces the type
    EXPECT_EQ(store->GetString("n"), "now text");
    EXPECT_EQ(store->GetFloat("n"), 0.0f);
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
  std::vector<SaveUnit> units;
  auto store = InMemory(log, &units);
  SavedStore& a = *store;
  const float floats[] = {19.99998f, -0.0f, 1e-45f, std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (int i = 0; i < 5; ++i) a.SetFloat("f" + std::to_string(i), floats[i]);
  a.SetInt("min", std::numeric_limits<int32_t>::min());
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
  EXPECT_EQ(units[0].keys.size(), 8u);
  ASSERT_EQ(units[0].files.size(), 1u);
  ASSERT_EQ(units[1].keys.size(), 1u);
  EXPECT_EQ(units[1].keys.begin()->first, "gone");
  EXPECT_FALSE(units[1].keys.begin()->second) << "a deletion";
  ASSERT_EQ(units[1].files.size(), 2u) << "the keys and files of a commit travel together";
  EXPECT_EQ(units[1].files.begin()->first, "order.json");
  EXPECT_EQ(units[1].files.begin()->second.content, std::nullopt);
  EXPECT_EQ(a.HeldFile("product_0.json"), std::optional<std::optional<std::string>>(std::string("{\"prod_count\":4}")))
      << "the game reads what it wrote";

  // The units, stored as text and loaded again, give the same values, bit for bit.
  auto loaded = InMemory(log);
  SavedStore& b = *loaded;
  for (const auto& unit : units)
    for (const auto& [key, value] : unit.keys)
      if (value) b.Load(key, *DecodeSavedValue(EncodeSavedValue(*value)));
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(std::bit_cast<uint32_t>(b.GetFloat("f" + std::to_string(i))), std::bit_cast<uint32_t>(floats[i]));
  EXPECT_EQ(b.GetInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(b.GetString("text"), std::string("a\0b:c", 5));
  EXPECT_FALSE(b.has_changes()) << "loading is not a change";
}

TEST(MemoryStore, ADamagedOrForeignValueGivesTheDefaultAndOneLine) {
  const char* damaged[] = {"", "i", "i:", "i:12x", "i:99999999999", "f:123", "f:zzzzzzzz", "q:1",
                           "{\"Money\":5}"};
  for (const char* value : damaged) {
    SCOPED_TRACE(value);
    DebugLog log(LogLevel::Off);
    log.SetCapture(true);
    auto loaded = InMemory(log);
    SavedStore& store = *loaded;
    LoadEncoded(store, "Money", value, log);
    EXPECT_FALSE(store.HasKey("Money"));
    EXPECT_EQ(store.GetFloat("Money"), 0.0f);
    EXPECT_EQ(log.TakeCaptured().size(), 1u);
  }
}

}  // namespace
}  // namespace platform
