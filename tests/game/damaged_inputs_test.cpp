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

void WriteFile(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

int Mentions(const std::vector<std::string>& lines, std::string_view what) {
  int n = 0;
  for (const auto& l : lines) n += l.find(what) != std::string::npos;
  return n;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += "  | " + l + "\n";
  return out;
}

// What a player does in a minute: taps until products break, a cooking, an order, frames.
void Play(GameHarness& game) {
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
void ExpectSoundSave(GameHarness& game, const std::string& label) {
  for (const std::string& key : game.prefs().Keys()) {
    if (game.prefs().TypeOf(key) != platform::PrefType::Float) continue;
    EXPECT_TRUE(std::isfinite(game.prefs().GetFloat(key))) << label << ": key " << key;
  }
  for (const auto& p : game::StatsSaver::_all_prods)
    EXPECT_TRUE(std::isfinite(p.prod_count) && p.prod_count >= 0)
        << label << ": product " << p.prod_id << " count " << p.prod_count;
  for (const auto& d : game::StatsSaver::_all_dishes)
    EXPECT_TRUE(std::isfinite(d.dish_count) && d.dish_count >= 0)
        << label << ": dish " << d.dish_id << " count " << d.dish_count;
  EXPECT_EQ(game::StatsSaver::_all_prods.size(), 28u) << label;
  EXPECT_EQ(game::StatsSaver::_all_dishes.size(), 47u) << label;
}

// ---- damaged files ------------------------------------------------------------------------

struct FileKind {
  const char* file;
  bool dev_tools;        // the sample file belongs to the developer tools
  const char* sound;     // damages that still leave a record of this kind (comma separated)
  const char* valid;     // what the game would have written
  const char* wrong_types, *huge_number, *nan_string, *nan_overflow, *negative_id, *foreign_id,
      *missing_fields, *extra_fields, *negative_count;
};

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

struct Damage {
  const char* name;
  std::function<void(const FileKind&, const fs::path&)> make;
};

const Damage kDamages[] = {
    {"empty", [](const FileKind&, const fs::path& p) { WriteFile(p, ""); }},
    {"truncated",
     [](const FileKind& k, const fs::path& p) {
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
       fs::create_directories(p / "inside");
       WriteFile(p / "inside" / "x", "x");
     }},
    {"100_MB",
     [](const FileKind& k, const fs::path& p) {
       WriteFile(p, k.valid);
       ::truncate(p.c_str(), 100 << 20);  // sparse: the test does not write 100 MB
     }},
};

struct FileCase {
  const FileKind* kind;
  const Damage* damage;
};

std::vector<FileCase> AllFileCases() {
  std::vector<FileCase> cases;
  for (const auto& k : kKinds)
    for (const auto& d : kDamages) cases.push_back({&k, &d});
  return cases;
}

class DamagedFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(DamagedFile, GameStartsPlaysAndRebuildsIt) {
  const FileKind& kind = *GetParam().kind;
  const Damage& damage = *GetParam().damage;
  const std::string label = std::string(kind.file) + " " + damage.name;
  TempDir dir;
  const fs::path data = dir.path() / "data";
  {
    // A save that has been played: every file exists and the order is read at start.
    HarnessOptions o;
    o.scene.dev_tools = kind.dev_tools;
    o.before_boot = [](platform::PreferencesStore& prefs, platform::DataDirectory&) {
      prefs.SetInt(game::kCoockingLevel, 5);
    };
    GameHarness game(data, o);
    game.Frames(1);    // the order is made in the first frame
    game.Relaunch(0);  // the sample file is written at the pause
  }
  ASSERT_TRUE(fs::exists(data / kind.file)) << label;
  fs::remove_all(data / kind.file);
  damage.make(kind, data / kind.file);

  HarnessOptions o;
  o.scene.dev_tools = kind.dev_tools;
  GameHarness game(data, o);
  game.Frames(1);  // the order is read in the first frame
  auto lines = game.TakeLog();
  const bool aside = fs::exists(data / (std::string(kind.file) + ".corrupt"));
  const std::string sound = std::string(",") + kind.sound + ",";
  if (sound.find(std::string(",") + damage.name + ",") == std::string::npos) {
    EXPECT_EQ(Mentions(lines, kind.file), 1) << label << "\n" << Joined(lines);
    EXPECT_TRUE(aside) << label << "\n" << Joined(lines);
  } else {
    EXPECT_EQ(Mentions(lines, kind.file), 0) << label << "\n" << Joined(lines);
    EXPECT_FALSE(aside) << label;
  }
  Play(game);
  game.Relaunch(60);
  Play(game);
  ExpectSoundSave(game, label);
  // Rebuilt: the file is a regular one again and the restart found nothing wrong with it.
  lines = game.TakeLog();
  EXPECT_EQ(Mentions(lines, kind.file), 0) << label << "\n" << Joined(lines);
  EXPECT_TRUE(fs::is_regular_file(data / kind.file)) << label;
  EXPECT_FALSE(game.files().write_failing()) << label;
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFile, ::testing::ValuesIn(AllFileCases()),
                         [](const auto& info) {
                           std::string name = std::string(info.param.kind->file) + "_" +
                                              info.param.damage->name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
