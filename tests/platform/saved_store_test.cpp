// The save in memory answers the same over either sink: the desktop's SQLite store and a sink
// that only records its units (as the browser's hands them to the page); what it hands over,
// stored as text and loaded again, reads back exactly; a stored text that is damaged or foreign
// is no value.
#include "platform/prefs/saved_store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>

#include "platform/log/debug_log.h"
#include "platform/prefs/saved_value_text.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/storage/data_directory.h"
#include "support/game_harness.h"

namespace platform {
namespace {

// The edge the machine lacks: the page's script, here a list of the units it was handed.
// `keeps_files`: it is where the files live, as the page's store is.
class RecordingSink final : public SaveSink {
 public:
  explicit RecordingSink(std::vector<SaveUnit>* units, bool keeps_files = false)
      : units_(units), keeps_files_(keeps_files) {}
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
  bool keeps_files() const override { return keeps_files_; }
  std::string where() const override { return "memory"; }

 private:
  std::vector<SaveUnit>* units_;
  bool keeps_files_;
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

// A data file found damaged and moved aside: where the sink keeps the files (the page's store,
// whose folder is gone at the next start), the move reaches it in the next unit, the damaged
// content under the set-aside name and the file removed; where the folder is the files' home
// (the desktop), its rename is all. A file over the read limit is no data file: it is only
// renamed, with one line, so a hostile one cannot make the save grow.
TEST(MemoryStore, AFileMovedAsideReachesASinkThatKeepsTheFilesInOneUnit) {
  const std::string big(DataDirectory::kSetAsideCopyBytes + 1, 'x');
  struct Case {
    const char* what;
    bool keeps_files;
    std::string damaged;
    bool carried;
  };
  const Case cases[] = {
      {"the page's store", true, "{\"prod_id\": 9", true},
      {"the desktop's folder", false, "{\"prod_id\": 9", false},
      {"the page's store, a file over the read limit", true, big, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    DebugLog log(LogLevel::Off);
    log.SetCapture(true);
    std::vector<SaveUnit> units;
    SavedStore store(log, std::make_unique<RecordingSink>(&units, c.keeps_files));
    DataDirectory files(dir.path(), log);
    files.UseJournal(&store);
    std::ofstream(dir.path() / "product_3.json.corrupt") << "an earlier one";
    std::ofstream(dir.path() / "product_3.json") << c.damaged;
    ASSERT_TRUE(files.Read("product_3.json", 2u << 20));  // the game reads it and finds it damaged
    ASSERT_TRUE(files.MoveAside("product_3.json"));
    store.CommitChanges();

    EXPECT_EQ(testing_support::ReadFile(dir.path() / "product_3.json.corrupt.1"), c.damaged);
    EXPECT_EQ(testing_support::ReadFile(dir.path() / "product_3.json.corrupt"), "an earlier one");
    EXPECT_FALSE(files.Exists("product_3.json"));
    if (c.carried) {
      ASSERT_EQ(units.size(), 1u);
      const auto& moved = units[0].files;
      ASSERT_EQ(moved.size(), 2u);
      EXPECT_EQ(moved.at("product_3.json.corrupt.1").content, c.damaged);
      EXPECT_EQ(moved.at("product_3.json").content, std::nullopt) << "removed in the same unit";
    } else {
      EXPECT_TRUE(units.empty());
    }
    const std::vector<std::string> lines = log.TakeCaptured();
    const bool too_large = c.keeps_files && !c.carried;
    EXPECT_EQ(lines.size(), too_large ? 1u : 0u) << ::testing::PrintToString(lines);
    if (too_large && !lines.empty()) {
      EXPECT_NE(lines[0].find("product_3.json.corrupt.1 is larger than 1048576 bytes"), std::string::npos)
          << lines[0];
    }

    // The file made again after the move goes in a unit of its own, over the removal.
    ASSERT_TRUE(files.ReplaceAtomically("product_3.json", "{\"prod_id\": 3}"));
    store.CommitChanges();
    ASSERT_FALSE(units.empty());
    EXPECT_EQ(units.back().files.at("product_3.json").content, "{\"prod_id\": 3}");
  }
}

}  // namespace
}  // namespace platform
