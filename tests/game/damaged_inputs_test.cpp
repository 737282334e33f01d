// Damaged saves: files and store values that the game never writes but a disk, an editor or a
// crash can leave. For every one the game starts and plays (taps, a cooking, an order, frames and
// a restart), logs one clear line for the problem, keeps a damaged file aside as NAME.corrupt and
// rebuilds it, and ends with a save in which every number is finite and no count is negative.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include "game/data/keys.h"
#include "game/data/stats_saver.h"
#include "kitchen_helpers.h"
#include "platform/storage/json_record.h"
#include "support/game_harness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameHarness;
using testing_support::HarnessOptions;
using testing_support::TempDir;

// The stream is binary and truncating, so the damage bytes land unchanged and nothing of an
// earlier file is left behind them. The directory that holds p must already exist.
void WriteFile(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Counts lines, not occurrences: each line adds the 0 or 1 of its find test, so a line that names
// both product_3.json and product_3.json.corrupt counts once. That lets the tests ask for exactly
// one log line per problem.
int Mentions(const std::vector<std::string>& lines, std::string_view what) {
  int n = 0;
  for (const auto& l : lines) n += l.find(what) != std::string::npos;
  return n;
}

// Puts the log into failure messages, one indented line per entry, so a wrong count can be judged
// from the test output alone.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += "  | " + l + "\n";
  return out;
}

// What a player does in a minute: taps until products break, a cooking, an order, frames.
void Play(GameHarness& game) {
  // Thirty taps with two frames after each make 60 frames, so code that runs per frame also meets
  // the damaged value between taps.
  for (int i = 0; i < 30; ++i) {
    game.TapProduct();
    game.Frames(2);
  }
  kitchen_test::GrantRecipe(game, 0, 3);
  kitchen_test::OpenStation(game, 0);
  kitchen_test::AmountButton(game, 0).Click();
  game.Frames(1);
  game.Object("CoockingPanel").SetActive(false);
  game.Call("OrdersHandler.NewOrder");
  game.Frames(120);
}

// The save is sound: every float key finite, every count finite and not negative.
void ExpectSoundSave(GameHarness& game, const std::string& label, std::string_view skip = {}) {
  // Walks the keys that the store really holds, not a fixed list, so a key the game adds later is
  // checked too. The skip argument exempts one key: DamagedStoreValue passes it for
  // Meets::Untouched, where a NaN may rightly still be in the store.
  for (const std::string& key : game.prefs().Keys()) {
    if (game.prefs().TypeOf(key) != platform::PrefType::Float || key == skip) continue;
    EXPECT_TRUE(std::isfinite(game.prefs().GetFloat(key))) << label << ": key " << key;
  }
  // NaN fails both halves of the test, since it compares false with everything. The isfinite half
  // is what rejects positive infinity, which would pass as not negative.
  for (const auto& p : game.state().catalogs._all_prods)
    EXPECT_TRUE(std::isfinite(p.prod_count) && p.prod_count >= 0)
        << label << ": product " << p.prod_id << " count " << p.prod_count;
  for (const auto& d : game.state().catalogs._all_dishes)
    EXPECT_TRUE(std::isfinite(d.dish_count) && d.dish_count >= 0)
        << label << ": dish " << d.dish_id << " count " << d.dish_count;
  // A damaged record has to be replaced, not dropped: the catalogs stay at 28 products and 47
  // dishes whatever was found on disk.
  EXPECT_EQ(game.state().catalogs._all_prods.size(), 28u) << label;
  EXPECT_EQ(game.state().catalogs._all_dishes.size(), 47u) << label;
}

// ---- damaged files ------------------------------------------------------------------------

struct FileKind {
  // The name serves three times: as the path inside the data directory, as the text searched for
  // in the log, and as the stem of the NAME.corrupt copy.
  const char* file;
  bool dev_tools;        // the sample file belongs to the developer tools
  // The entries must be spelled exactly like the names in kDamages. A damage listed here is
  // expected to leave no log line and no .corrupt copy; one that is not listed must leave both.
  const char* sound;     // damages that still leave a record of this kind (comma separated)
  const char* valid;     // what the game would have written
  // Each member holds the whole file text for the damage of the same name. The rows of kKinds fill
  // them by position and all are plain strings, so two swapped texts would still compile; keep the
  // rows in this order.
  const char* wrong_types, *huge_number, *nan_string, *nan_overflow, *negative_id, *foreign_id,
      *missing_fields, *extra_fields, *negative_count;
};

// The numbers are picked to miss their type: 99999999999 and 5000000000 are above the int32_t
// maximum of 2147483647, and 1e400 is above the largest double, about 1.8e308. A foreign id is
// wrong in one of two ways: product_3.json holds id 4, which is a real product but not the one in
// the file name, while order.json holds 4700, far past the 47 dishes. FileCase keeps pointers into
// this table, so it has to stay in static storage.
const FileKind kKinds[] = {
    {"product_3.json", false, "extra_fields",
     R"({"prod_type": 0, "prod_level": 1, "prod_id": 3, "is_prod_opened": false, "prod_count": 12.0, "times_mined": 0.0})",
     R"({"prod_type": 0, "prod_level": 1, "prod_id": "3", "is_prod_opened": 0, "prod_count": "12"})",
     R"({"prod_type": 0, "prod_level": 99999999999, "prod_id": 3, "prod_count": 12.0})",
     R"({"prod_type": 0, "prod_level": 1, "prod_id": 3, "prod_count": "NaN"})",
     R"({"prod_type": 0, "prod_level": 1, "prod_id": 3, "prod_count": 1e400})",
     R"({"prod_type": 0, "prod_level": 1, "prod_id": -3, "prod_count": 12.0})",
     R"({"prod_type": 0, "prod_level": 1, "prod_id": 4, "prod_count": 12.0})",
     R"({"prod_count": 12.0})",
     R"({"prod_type": 0, "prod_level": 1, "prod_id": 3, "is_prod_opened": false, "prod_count": 12.0, "times_mined": 0.0, "golden": true})",
     R"({"prod_type": 0, "prod_level": 1, "prod_id": 3, "is_prod_opened": false, "prod_count": -50.0, "times_mined": 0.0})"},
    {"dish_5.json", false, "extra_fields",
     R"({"dish_lvl": 2, "dish_id": 5, "dish_count": 7.0, "times_coocked": 0.0, "is_dish_opened": false})",
     R"({"dish_lvl": "2", "dish_id": 5, "dish_count": [7], "is_dish_opened": "no"})",
     R"({"dish_lvl": 2, "dish_id": 5000000000, "dish_count": 7.0})",
     R"({"dish_lvl": 2, "dish_id": 5, "dish_count": "nan"})",
     R"({"dish_lvl": 2, "dish_id": 5, "dish_count": -1e400})",
     R"({"dish_lvl": 2, "dish_id": -5, "dish_count": 7.0})",
     R"({"dish_lvl": 2, "dish_id": 46, "dish_count": 7.0})",
     R"({"dish_count": 7.0})",
     R"({"dish_lvl": 2, "dish_id": 5, "dish_count": 7.0, "times_coocked": 0.0, "is_dish_opened": false, "spicy": 3})",
     R"({"dish_lvl": 2, "dish_id": 5, "dish_count": -7.0, "times_coocked": 0.0, "is_dish_opened": false})"},
    {"order.json", false, "extra_fields",
     R"({"dish_ids": [0, 1], "needed_num_of_every_dish": [1, 2]})",
     R"({"dish_ids": "0,1", "needed_num_of_every_dish": 3})",
     R"({"dish_ids": [0, 1], "needed_num_of_every_dish": [1, 99999999999]})",
     R"({"dish_ids": [0, 1], "needed_num_of_every_dish": ["NaN", 1]})",
     R"({"dish_ids": [0, 1], "needed_num_of_every_dish": [1e400, 1]})",
     R"({"dish_ids": [-1, 1], "needed_num_of_every_dish": [1, 2]})",
     R"({"dish_ids": [0, 4700], "needed_num_of_every_dish": [1, 2]})",
     R"({})",
     R"({"dish_ids": [0, 1], "needed_num_of_every_dish": [1, 2], "bonus": {"x": 1}})",
     R"({"dish_ids": [0, 1], "needed_num_of_every_dish": [-1, -2]})"},
    // Any name and age make a sample record; a missing member keeps the record's default.
    {"Bram.json", true, "foreign_id,missing_fields,extra_fields,negative_count",
     R"({"name":"Bram","age":20})",
     R"({"name":20,"age":"Bram"})",
     R"({"name":"Bram","age":1e30})",
     R"({"name":"Bram","age":"NaN"})",
     R"({"name":"Bram","age":1e400})",
     R"({"name":"Bram","age":-2147483649})",
     R"({"name":"Tomas","age":19})",
     R"({})",
     R"({"name":"Bram","age":20,"town":"Delft"})",
     R"({"name":"Bram","age":-5})"},
};

// One way to spoil a file, independent of which file it is. Pairing each one with each FileKind
// gives the test table.
struct Damage {
  // Looked up in FileKind::sound and also made part of the test name, so it must be unique within
  // kDamages.
  const char* name;
  // Called with the path already cleared, so it creates whatever should stand there from nothing.
  // The FileKind gives it the texts for that sort of file; damages that are the same for all files
  // ignore it.
  std::function<void(const FileKind&, const fs::path&)> make;
};

// To add a damage that needs its own text per file, add a member to FileKind, fill it in all four
// rows of kKinds, and list the name under sound wherever the result is still a good record.
const Damage kDamages[] = {
    {"empty", [](const FileKind&, const fs::path& p) { WriteFile(p, ""); }},
    {"truncated",
     [](const FileKind& k, const fs::path& p) {
       // The closing brace is the last character of each valid text, so the first half never has
       // it and cannot parse. For Bram.json the 24 characters are cut to 12, which ends inside the
       // name.
       std::string v = k.valid;
       WriteFile(p, v.substr(0, v.size() / 2));
     }},
    {"not_json",
     [](const FileKind&, const fs::path& p) { WriteFile(p, "\x89PNG\r\n\x1a\n garbage {{{"); }},
    {"wrong_types", [](const FileKind& k, const fs::path& p) { WriteFile(p, k.wrong_types); }},
    {"huge_number", [](const FileKind& k, const fs::path& p) { WriteFile(p, k.huge_number); }},
    {"nan_string", [](const FileKind& k, const fs::path& p) { WriteFile(p, k.nan_string); }},
    {"nan_overflow", [](const FileKind& k, const fs::path& p) { WriteFile(p, k.nan_overflow); }},
    {"negative_id", [](const FileKind& k, const fs::path& p) { WriteFile(p, k.negative_id); }},
    {"foreign_id", [](const FileKind& k, const fs::path& p) { WriteFile(p, k.foreign_id); }},
    {"missing_fields", [](const FileKind& k, const fs::path& p) { WriteFile(p, k.missing_fields); }},
    {"extra_fields", [](const FileKind& k, const fs::path& p) { WriteFile(p, k.extra_fields); }},
    {"negative_count", [](const FileKind& k, const fs::path& p) { WriteFile(p, k.negative_count); }},
    {"a_directory",
     [](const FileKind&, const fs::path& p) {
       // Creates p itself as a directory as well as the one inside it. Being non-empty, it cannot
       // be cleared by a plain remove; the game has to move it away or delete it recursively
       // before a regular file can take the name.
       fs::create_directories(p / "inside");
       WriteFile(p / "inside" / "x", "x");
     }},
    {"100_MB",
     [](const FileKind& k, const fs::path& p) {
       // The file starts with a good record and is then stretched to 104857600 bytes, the rest
       // reading as zeros. A reader that stopped after the first closing brace would accept it,
       // but the test expects it to be logged and set aside.
       WriteFile(p, k.valid);
       ::truncate(p.c_str(), 100 << 20);  // sparse: the test does not write 100 MB
     }},
};

// Holds pointers only, so gtest can copy the parameter freely; both point into the static tables
// above.
struct FileCase {
  const FileKind* kind;
  const Damage* damage;
};

// Crosses the tables: 4 kinds times 14 damages make 56 cases. Both loops must bind by reference,
// because a loop copy would leave the stored pointers dangling.
std::vector<FileCase> AllFileCases() {
  std::vector<FileCase> cases;
  for (const auto& k : kKinds)
    for (const auto& d : kDamages) cases.push_back({&k, &d});
  return cases;
}

class DamagedFile : public ::testing::TestWithParam<FileCase> {};

// Two games share one directory. The first makes a played save and is destroyed at the end of its
// block, so it cannot write over the damage; the second starts on the damaged file, plays,
// restarts and plays again.
TEST_P(DamagedFile, GameStartsPlaysAndRebuildsIt) {
  const FileKind& kind = *GetParam().kind;
  const Damage& damage = *GetParam().damage;
  const std::string label = std::string(kind.file) + " " + damage.name;
  TempDir dir;
  // The temporary directory is declared before both games and so outlives them, including anything
  // they write while closing.
  const fs::path data = dir.path() / "data";
  {
    // A save that has been played: every file exists and the order is read at start.
    HarnessOptions o;
    // Both games need the same setting: the sample file exists only with the developer tools, so
    // without them here the Bram.json cases would have no file to damage, and without them below
    // nobody would read it.
    o.scene.dev_tools = kind.dev_tools;
    // Set before the first start, so the order made in the first frame already sees cooking level
    // 5.
    o.before_boot = [](platform::PreferencesStore& prefs, platform::DataDirectory&) {
      prefs.SetInt(game::kCoockingLevel, 5);
    };
    GameHarness game(data, o);
    game.Frames(1);    // the order is made in the first frame
    game.Relaunch(0);  // the sample file is written at the pause
  }
  // Stops the case here if the game did not write the file. Otherwise a wrong name in kKinds would
  // go on to test a file that the game never uses.
  ASSERT_TRUE(fs::exists(data / kind.file)) << label;
  // The old file is removed, not overwritten, because a_directory could not create a directory
  // where a regular file stands.
  fs::remove_all(data / kind.file);
  damage.make(kind, data / kind.file);

  HarnessOptions o;
  o.scene.dev_tools = kind.dev_tools;
  GameHarness game(data, o);
  game.Frames(1);  // the order is read in the first frame
  // Taking the log also empties it. These lines cover the start and the first frame only, and the
  // second take further down covers the play and the restart.
  auto lines = game.TakeLog();
  const bool aside = fs::exists(data / (std::string(kind.file) + ".corrupt"));
  // Commas are put around both the list and the name so that only whole names match. For
  // Bram.json, ",extra_fields," is found in
  // ",foreign_id,missing_fields,extra_fields,negative_count,", while ",empty," is not.
  const std::string sound = std::string(",") + kind.sound + ",";
  if (sound.find(std::string(",") + damage.name + ",") == std::string::npos) {
    // Exactly one: zero would mean silent data loss, and more would mean that the same problem is
    // reported on each read.
    EXPECT_EQ(Mentions(lines, kind.file), 1) << label << "\n" << Joined(lines);
    EXPECT_TRUE(aside) << label << "\n" << Joined(lines);
  } else {
    // A record that is still good must be neither reported nor moved, even if it has members the
    // game does not know.
    EXPECT_EQ(Mentions(lines, kind.file), 0) << label << "\n" << Joined(lines);
    EXPECT_FALSE(aside) << label;
  }
  // Played both before and after the restart, so the rebuilt record is used in memory, written
  // out, and then read back and used again.
  Play(game);
  game.Relaunch(60);
  Play(game);
  ExpectSoundSave(game, label);
  // Rebuilt: the file is a regular one again and the restart found nothing wrong with it.
  lines = game.TakeLog();
  // Covers the play and the restart. A rebuilt file that the game itself could not read would be
  // reported again here.
  EXPECT_EQ(Mentions(lines, kind.file), 0) << label << "\n" << Joined(lines);
  EXPECT_TRUE(fs::is_regular_file(data / kind.file)) << label;
  EXPECT_FALSE(game.files().write_failing()) << label;
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFile, ::testing::ValuesIn(AllFileCases()),
                         [](const auto& info) {
                           // A gtest parameter name may hold only letters, digits and underscores,
                           // so the dot is replaced: product_3.json with empty becomes
                           // product_3_json_empty. The cast is needed because isalnum is undefined
                           // for negative char values.
                           std::string name = std::string(info.param.kind->file) + "_" +
                                              info.param.damage->name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// ---- damaged store values ----------------------------------------------------------------

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The two ends of int32_t are the levels most likely to overflow: neither kMaxInt + 1 nor the
// negation of kMinInt fits in the type.
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();

// How the game meets the value: it logs the problem once and goes on with a sound value, or the
// value is one the rules can play with (nothing to log), or the game leaves the key alone until
// it needs it and then writes it afresh (the bonus timer, read only while a bonus runs).
enum class Meets { Logged, Plays, Untouched };

// One bad value in an otherwise normal, played store, together with the reaction expected from the
// game.
struct KeyCase {
  // Used directly as the gtest name, without the clean-up that DamagedFile does, so it may hold
  // only letters and digits and must be unique.
  const char* name;
  // The key to look for in the log and, for Meets::Untouched, the one left out of the final check.
  // It must match the key that set writes.
  const char* key;
  // Runs in before_boot, after the store has been opened and before the game reads it, so it
  // overwrites what the earlier play saved.
  std::function<void(platform::PreferencesStore&)> set;
  Meets meets;
};

// gtest finds this by argument lookup and prints the case name in failures in place of the raw
// bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

using P = platform::PreferencesStore;
// What decides the column is whether the value can be used, not whether it is sensible. Any value
// of the wrong type is Logged, even the text "3" for HatLevel, and so are dates that do not parse.
// NaN and infinity are Logged except in the bonus timer, which is Untouched. Finite extremes such
// as -1e30 for Money are Plays. A few keys are stricter about range: ProdToShow refuses 99 and -1,
// and HatLevel refuses -5 but plays on with kMaxInt.
const KeyCase kKeyCases[] = {
    {"MoneyNaN", "Money", [](P& p) { p.SetFloat("Money", kNaN); }, Meets::Logged},
    {"MoneyInfinite", "Money", [](P& p) { p.SetFloat("Money", kInf); }, Meets::Logged},
    {"MoneyNegative", "Money", [](P& p) { p.SetFloat("Money", -1e30f); }, Meets::Plays},
    {"MoneyAsText", "Money", [](P& p) { p.SetString("Money", "lots"); }, Meets::Logged},
    {"ClickStrengthNaN", "ClickStrength", [](P& p) { p.SetFloat("ClickStrength", kNaN); }, Meets::Logged},
    {"ClickStrengthNegative", "ClickStrength", [](P& p) { p.SetFloat("ClickStrength", -5); }, Meets::Plays},
    {"ClickStrengthHuge", "ClickStrength", [](P& p) { p.SetFloat("ClickStrength", 3e38f); }, Meets::Plays},
    {"ProdHpNaN", "ProdHp", [](P& p) { p.SetFloat("ProdHp", kNaN); }, Meets::Logged},
    {"ProdHpNegative", "ProdHp", [](P& p) { p.SetFloat("ProdHp", -10); }, Meets::Plays},
    {"ProdHpInfinite", "ProdHp", [](P& p) { p.SetFloat("ProdHp", kInf); }, Meets::Logged},
    {"ProdToShowOutOfRange", "ProdToShow", [](P& p) { p.SetInt("ProdToShow", 99); }, Meets::Logged},
    {"ProdToShowNegative", "ProdToShow", [](P& p) { p.SetInt("ProdToShow", -1); }, Meets::Logged},
    {"ProdToShowAsFloat", "ProdToShow", [](P& p) { p.SetFloat("ProdToShow", 2.5f); }, Meets::Logged},
    {"HatLevelNegative", "HatLevel", [](P& p) { p.SetInt("HatLevel", -5); }, Meets::Logged},
    {"HatLevelHuge", "HatLevel", [](P& p) { p.SetInt("HatLevel", kMaxInt); }, Meets::Plays},
    {"HatLevelAsText", "HatLevel", [](P& p) { p.SetString("HatLevel", "3"); }, Meets::Logged},
    {"HatLevelExpNaN", "HatLevelExp", [](P& p) { p.SetFloat("HatLevelExp", kNaN); }, Meets::Logged},
    {"HatLevelExpHuge", "HatLevelExp", [](P& p) { p.SetFloat("HatLevelExp", 3e38f); }, Meets::Plays},
    {"CoockingLevelZero", "CoockingLevel", [](P& p) { p.SetInt("CoockingLevel", 0); }, Meets::Plays},
    {"CoockingLevelNegative", "CoockingLevel", [](P& p) { p.SetInt("CoockingLevel", kMinInt); }, Meets::Plays},
    {"CoockingLevelHuge", "CoockingLevel", [](P& p) { p.SetInt("CoockingLevel", kMaxInt); }, Meets::Plays},
    {"WeaponLevelNegative", "Weapon0Lvl", [](P& p) { p.SetInt("Weapon0Lvl", -3); }, Meets::Plays},
    {"WeaponLevelHuge", "Weapon0Lvl", [](P& p) { p.SetInt("Weapon0Lvl", kMaxInt); }, Meets::Plays},
    {"HelperLevelHuge", "Helper0Lvl", [](P& p) { p.SetInt("Helper0Lvl", kMaxInt); }, Meets::Plays},
    {"HelperLevelNegative", "Helper3Lvl", [](P& p) { p.SetInt("Helper3Lvl", -7); }, Meets::Plays},
    {"HelpersStrengthInfinite", "HelpersStrength", [](P& p) { p.SetFloat("HelpersStrength", kInf); }, Meets::Logged},
    {"RestartUpgradeHuge", "RestartUpgrade_1", [](P& p) { p.SetFloat("RestartUpgrade_1", 1e30f); }, Meets::Plays},
    {"RestartUpgradeNaN", "RestartUpgrade_3", [](P& p) { p.SetFloat("RestartUpgrade_3", kNaN); }, Meets::Logged},
    {"RestartUpgradeNegative", "RestartUpgrade_4", [](P& p) { p.SetFloat("RestartUpgrade_4", -100); }, Meets::Plays},
    {"RestartPointsNaN", "RestartPoints", [](P& p) { p.SetFloat("RestartPoints", kNaN); }, Meets::Logged},
    {"DishesCoockedNaN", "DishesCoocked", [](P& p) { p.SetFloat("DishesCoocked", kNaN); }, Meets::Logged},
    {"ProdsSmashedHuge", "ProdsSmashed", [](P& p) { p.SetFloat("ProdsSmashed", 3e38f); }, Meets::Plays},
    {"X2BonusTimerNaN", "X2BonusTimer", [](P& p) { p.SetFloat("X2BonusTimer", kNaN); }, Meets::Untouched},
    {"X2BonusTimerNegative", "X2BonusTimer", [](P& p) { p.SetFloat("X2BonusTimer", -60); }, Meets::Untouched},
    {"AdProdsMultiplierZero", "AdProdsMultiplier", [](P& p) { p.SetInt("AdProdsMultiplier", 0); }, Meets::Plays},
    {"AdProdsMultiplierHuge", "AdProdsMultiplier", [](P& p) { p.SetInt("AdProdsMultiplier", kMaxInt); }, Meets::Plays},
    {"AdProdsMultiplierNegative", "AdProdsMultiplier", [](P& p) { p.SetInt("AdProdsMultiplier", -1); }, Meets::Plays},
    {"AdProdsMultiplierHugeDoubled", "AdProdsMultiplier",
     [](P& p) {
       // Twice kMaxInt is 4294967294, which an int32_t cannot hold. A drop worked out in that type
       // could wrap below zero, and ExpectSoundSave would then find a negative product count.
       p.SetInt("AdProdsMultiplier", kMaxInt);
       p.SetFloat("ProdX2Chance", 100);  // every drop doubled
     },
     Meets::Plays},
    {"BonusActiveOdd", "IsX2BonusActive", [](P& p) { p.SetInt("IsX2BonusActive", 7); }, Meets::Plays},
    {"LastSessionGarbage", "LastSession", [](P& p) { p.SetString("LastSession", "yesterday-ish"); }, Meets::Logged},
    {"LastSessionFuture", "LastSession", [](P& p) { p.SetString("LastSession", "9999-12-31 23:59:59 +0000"); }, Meets::Plays},
    {"LastSessionAsInt", "LastSession", [](P& p) { p.SetInt("LastSession", 5); }, Meets::Logged},
    {"LatestSeenTimeGarbage", "LatestSeenTime", [](P& p) { p.SetString("LatestSeenTime", "soon"); }, Meets::Logged},
    {"LatestSeenTimeFuture", "LatestSeenTime", [](P& p) { p.SetString("LatestSeenTime", "9999-12-31 23:59:59 +0000"); }, Meets::Plays},
    {"LatestSeenTimeAsInt", "LatestSeenTime", [](P& p) { p.SetInt("LatestSeenTime", 5); }, Meets::Logged},
    {"LangGerman", "Lang", [](P& p) { p.SetString("Lang", "de"); }, Meets::Plays},
    {"LangEmpty", "Lang", [](P& p) { p.SetString("Lang", ""); }, Meets::Plays},
    {"LangAsInt", "Lang", [](P& p) { p.SetInt("Lang", 1); }, Meets::Logged},
};

class DamagedStoreValue : public ::testing::TestWithParam<KeyCase> {};

// The first game only builds an ordinary played store and closes it. The second starts with one
// value replaced, so whatever it logs about the key comes from that value.
TEST_P(DamagedStoreValue, GameStartsAndPlaysOnASoundSave) {
  const KeyCase& c = GetParam();
  TempDir dir;
  const fs::path data = dir.path() / "data";
  {
    GameHarness game(data, {});
    Play(game);
  }
  HarnessOptions o;
  // The capture by reference is fine because gtest keeps the parameter alive for the whole test.
  o.before_boot = [&c](platform::PreferencesStore& prefs, platform::DataDirectory&) { c.set(prefs); };
  GameHarness game(data, o);
  Play(game);
  // Taken before the restart, so the count below covers one start and one round of play. Lines
  // from the restart are not counted.
  auto lines = game.TakeLog();
  game.Relaunch(120);
  Play(game);
  ExpectSoundSave(game, c.name, c.meets == Meets::Untouched ? c.key : "");
  // A line for a value the game had to replace (two at most: the store's about a key of the
  // wrong type and the reader's about the stand-in), none for one it plays with; never a line
  // per read or per frame.
  const int mentions = Mentions(lines, std::string("\"") + c.key + "\"") + Mentions(lines, std::string(c.key) + ":") +
                       Mentions(lines, std::string(c.key) + " ");
  // The key is searched for in three forms: in quotes, before a colon and before a space. The
  // character after the name keeps HatLevel from matching a line about HatLevelExp. A line that
  // holds two of the forms counts twice.
  if (c.meets == Meets::Logged) {
    EXPECT_GE(mentions, 1) << c.name << "\n" << Joined(lines);
    EXPECT_LE(mentions, 2) << c.name << "\n" << Joined(lines);
  } else {
    EXPECT_EQ(mentions, 0) << c.name << "\n" << Joined(lines);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedStoreValue, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Replaces the whole database and not one value. The product and dish files are left alone, so the
// game has to join a new store to an old pantry.
TEST(DamagedStore, GarbageStoreFileIsMovedAsideAndTheGamePlays) {
  TempDir dir;
  const fs::path data = dir.path() / "data";
  {
    GameHarness game(data, {});
    Play(game);
  }
  // SQLite keeps recent commits in the -wal file and could bring pages back from it on opening, so
  // both side files go first. If they are already gone, remove just returns false.
  fs::remove(data / "prefs.sqlite3-wal");
  fs::remove(data / "prefs.sqlite3-shm");
  // The text lacks the header that every SQLite database starts with, so SQLite refuses the file
  // as a whole and does not fail later on a single page.
  WriteFile(data / "prefs.sqlite3", std::string(5000, '\x5a'));
  GameHarness game(data, {});
  EXPECT_TRUE(fs::exists(data / "prefs.sqlite3.corrupt"));
  // One line for the whole store, not one for each key that is now missing.
  EXPECT_EQ(Mentions(game.TakeLog(), "prefs.sqlite3"), 1);
  Play(game);
  game.Relaunch(60);
  Play(game);
  ExpectSoundSave(game, "garbage store");
  // The files outlived the store: the pantry is still there.
  double pantry = 0;
  for (const auto& p : game.state().catalogs._all_prods) pantry += p.prod_count;
  EXPECT_GT(pantry, 0);
}

}  // namespace
