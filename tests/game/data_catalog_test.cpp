// The registry and the two catalogs, through the real SampleScene on a temporary save.
#include <gtest/gtest.h>

#include <map>

#include "game/data/dishes_handler.h"
#include "game/data/keys.h"
#include "game/data/pictures.h"
#include "game/data/products_handler.h"
#include "game/data/stats_saver.h"
#include "platform/storage/json_record.h"
#include "platform/text/number_format.h"
#include "support/game_harness.h"

namespace {

using game::Dish;
using game::Product;
using game::StatsSaver;
using testing_support::GameHarness;
using testing_support::HarnessOptions;

// Builds options for a start that finds a language already chosen. The string is captured by value
// because the hook runs after this function has returned, when a reference to the parameter would
// dangle.
HarnessOptions WithLang(std::string lang) {
  HarnessOptions o;
  o.before_boot = [lang](platform::PreferencesStore& prefs, platform::DataDirectory&) {
    prefs.SetString(game::kLang, lang);
  };
  return o;
}

// The hat level from which each product and dish unlocks, as the game is meant to have them.
constexpr int32_t kProductLevels[28] = {0, 0, 1, 1, 1, 1, 2, 2,  2,  2,  2,  2,  3,  3,
                                        4, 5, 6, 7, 7, 8, 9, 10, 10, 10, 14, 15, 17, 20};
// Indexed by dish id, so the order is part of the data: kDishLevels[46] is 22, the level expected
// in dish_46.json below. A list that is too short would still compile and fill the end with zeros,
// so count the entries when changing it.
constexpr int32_t kDishLevels[47] = {0,  0,  1,  1,  1,  2,  2,  2,  3,  3,  3,  3,
                                     4,  4,  4,  5,  5,  5,  5,  6,  6,  6,  7,  7,
                                     8,  8,  9,  9,  10, 10, 11, 12, 12, 13, 13, 14,
                                     15, 16, 17, 18, 18, 19, 20, 20, 21, 22, 22};

// Checks what is on disk, not only the state in memory: each file is read back and parsed into a
// new record, which is then compared with the level tables.
TEST(DataCatalog, FirstStartCreatesLangAndEveryFile) {
  GameHarness game;
  EXPECT_EQ(game.prefs().GetString(game::kLang), "ru");
  EXPECT_TRUE(game.state().run._click_works);
  EXPECT_FALSE(game.state().redraw._prod_panel_opened);
  ASSERT_EQ(game.state().catalogs._all_prods.size(), 28u);
  ASSERT_EQ(game.state().catalogs._all_dishes.size(), 47u);
  for (int id = 0; id < 28; ++id) {
    auto text = game.files().Read(game::ProductFileName(id));
    ASSERT_TRUE(text) << id;
    Product p;
    // ReadRecord returns an error when the text does not fit the record, so false is the good
    // outcome. ASSERT stops here because the fields of p would mean nothing after a failed read.
    ASSERT_FALSE(platform::ReadRecord(*text, p)) << id;
    EXPECT_EQ(p.prod_id, id);
    EXPECT_EQ(p.prod_type, 0);
    EXPECT_EQ(p.prod_level, kProductLevels[id]) << game.state().catalogs.prods_names[id];
    // Ids 0 and 1 are the two products with level 0 in kProductLevels, so they are the ones open
    // from the start. The same holds for the dishes.
    EXPECT_EQ(p.is_prod_opened, id < 2);
    EXPECT_EQ(p.prod_count, 0);
  }
  for (int id = 0; id < 47; ++id) {
    auto text = game.files().Read(game::DishFileName(id));
    ASSERT_TRUE(text) << id;
    Dish d;
    ASSERT_FALSE(platform::ReadRecord(*text, d)) << id;
    EXPECT_EQ(d.dish_id, id);
    EXPECT_EQ(d.dish_lvl, kDishLevels[id]) << game.state().catalogs.dishes_names[id];
    EXPECT_EQ(d.is_dish_opened, id < 2);
  }
  // The files keep their members in the record's order.
  std::string dish0 = *game.files().Read("dish_0.json");
  EXPECT_LT(dish0.find("\"dish_lvl\""), dish0.find("\"dish_id\""));
  EXPECT_LT(dish0.find("\"times_coocked\""), dish0.find("\"is_dish_opened\""));
  EXPECT_TRUE(game.prefs().HasKey(game::kDishesCoocked));
  EXPECT_TRUE(game.prefs().HasKey(game::kDishesCoockedFixed));
}

TEST(DataCatalog, FirstStartFilesAreIndentedJsonInFieldOrder) {
  GameHarness game;
  struct Case {
    std::string file;
    std::string text;
  };
  // Whole texts are compared, so member order, the indent of four spaces, the ".0" on whole counts
  // and the absence of a final newline are all fixed. The rows pair an open record with a closed
  // one for each catalog, each closed one being the last of its catalog.
  const std::vector<Case> cases = {
      {"product_0.json",
       "{\n    \"prod_type\": 0,\n    \"prod_level\": 0,\n    \"prod_id\": 0,\n"
       "    \"is_prod_opened\": true,\n    \"prod_count\": 0.0,\n    \"times_mined\": 0.0\n}"},
      {"product_27.json",
       "{\n    \"prod_type\": 0,\n    \"prod_level\": 20,\n    \"prod_id\": 27,\n"
       "    \"is_prod_opened\": false,\n    \"prod_count\": 0.0,\n    \"times_mined\": 0.0\n}"},
      {"dish_1.json",
       "{\n    \"dish_lvl\": 0,\n    \"dish_id\": 1,\n    \"dish_count\": 0.0,\n"
       "    \"times_coocked\": 0.0,\n    \"is_dish_opened\": true\n}"},
      {"dish_46.json",
       "{\n    \"dish_lvl\": 22,\n    \"dish_id\": 46,\n    \"dish_count\": 0.0,\n"
       "    \"times_coocked\": 0.0,\n    \"is_dish_opened\": false\n}"},
  };
  for (const Case& c : cases) EXPECT_EQ(game.files().Read(c.file), c.text) << c.file;
  // A count written by the game reads back the same on the next start.
  game.state().catalogs._all_prods[4].prod_count = 1234567.5;
  game::ProductsHandler::SaveProdData(game.files(), game.state().catalogs._all_prods[4]);
  // 1234567.5 is exact in binary but needs more than six digits, so a writer with the default
  // stream precision would lose the end of it. The comma and newline in the search make sure that
  // no stray digits follow.
  EXPECT_NE(game.files().Read("product_4.json")->find("\"prod_count\": 1234567.5,\n"),
            std::string::npos);
  game.Relaunch();
  EXPECT_EQ(game.state().catalogs._all_prods[4].prod_count, 1234567.5);
}

// The German case has no names of its own and gets the Russian ones, yet the stored code must stay
// "de": the fallback applies to the names shown and not to the player's setting.
TEST(DataCatalog, NamesFollowLangWithRussianForUnknownCodes) {
  struct Case {
    std::string lang;
    const char* prod0;
    const char* dish2;
  };
  for (const Case& c : {Case{"en", "Egg", "Coffee"}, Case{"ru", "Яйцо", "Кофе"},
                        Case{"de", "Яйцо", "Кофе"}}) {
    // Each language gets its own new game, because the code has to be in the store before the
    // names are loaded.
    GameHarness game(WithLang(c.lang));
    ASSERT_EQ(game.state().catalogs.prods_names.size(), 28u) << c.lang;
    ASSERT_EQ(game.state().catalogs.dishes_names.size(), 47u) << c.lang;
    EXPECT_EQ(game.state().catalogs.prods_names[0], c.prod0) << c.lang;
    EXPECT_EQ(game.state().catalogs.dishes_names[2], c.dish2) << c.lang;
    EXPECT_EQ(game.prefs().GetString(game::kLang), c.lang) << "an existing code is kept";
  }
}

// Covers both ways a record reaches the disk, saved by the handlers or written directly, and
// checks that the next start takes them over the built-in tables.
TEST(DataCatalog, SavedRecordsWinOnTheNextStart) {
  GameHarness game;
  game.state().catalogs._all_prods[5].prod_count = 42;
  game::ProductsHandler::SaveProdData(game.files(), game.state().catalogs._all_prods[5]);
  // Id 3 with level 9, where kDishLevels[3] is 1. The gap shows below which of the two sources a
  // value came from.
  Dish d(3, 9);  // a level that differs from the table
  d.dish_count = 12;
  game.Get<game::DishesHandler>().SaveDishesData(d);
  // Files in a form the game never writes itself (compact) show that a start only reads them.
  const std::string compact_product =
      R"({"prod_type":0,"prod_level":1,"prod_id":2,"is_prod_opened":false,"prod_count":8,)"
      R"("times_mined":0})";
  const std::string compact_dish =
      R"({"dish_lvl":1,"dish_id":4,"dish_count":3,"times_coocked":0,"is_dish_opened":false})";
  // Written past the handlers, because their own save would bring back the indented form and the
  // check at the end would prove nothing.
  game.files().ReplaceAtomically("product_2.json", compact_product);
  game.files().ReplaceAtomically("dish_4.json", compact_dish);
  game.Relaunch();
  EXPECT_EQ(game.state().catalogs._all_prods[5].prod_count, 42);
  EXPECT_EQ(game.state().catalogs._all_prods[2].prod_count, 8);
  EXPECT_EQ(game.state().catalogs._all_dishes[3].dish_count, 12);
  EXPECT_EQ(game.state().catalogs._all_dishes[4].dish_count, 3);
  // The record keeps the 9 from its file while all_dishes_levels still holds the 1 from the table.
  // The two may differ after a load, so code that needs a level must choose its source on purpose.
  EXPECT_EQ(game.state().catalogs._all_dishes[3].dish_lvl, 9);
  EXPECT_EQ(game.Get<game::DishesHandler>().all_dishes_levels[3], 1);
  // Compared byte for byte: had the start saved the record again, the text would now be indented.
  EXPECT_EQ(game.files().Read("product_2.json"), compact_product);
  EXPECT_EQ(game.files().Read("dish_4.json"), compact_dish);
}

TEST(DataCatalog, BadFilesAreMovedAsideLoggedAndRebuilt) {
  struct Case {
    std::string file;
    std::string content;
  };
  // Each row fails at a different stage: text that is no JSON, JSON that is an array and not an
  // object, a good record under another id, a number too large for a double, and a string in place
  // of a number.
  const std::vector<Case> cases = {
      {"product_3.json", "{ not json"},
      {"product_4.json", "[1, 2]"},
      {"product_6.json", "{\"prod_id\": 7, \"prod_count\": 5}"},  // another product's record
      {"product_8.json", "{\"prod_id\": 8, \"prod_count\": 1e400}"},
      {"dish_5.json", "{\"dish_id\": 5, \"dish_count\": \"many\"}"},
      {"dish_9.json", "{\"dish_id\": 10, \"dish_count\": 3}"},
  };
  HarnessOptions o;
  // The files are in place before the catalogs load, so the first start meets them as if an
  // earlier run had left them.
  o.before_boot = [&](platform::PreferencesStore&, platform::DataDirectory& files) {
    for (const Case& c : cases) files.ReplaceAtomically(c.file, c.content);
  };
  GameHarness game(o);
  for (const Case& c : cases) {
    EXPECT_TRUE(game.files().Exists(c.file + ".corrupt")) << c.file;
    auto text = game.files().Read(c.file);
    ASSERT_TRUE(text) << c.file;
    // The file must exist again under its own name with new content; a .corrupt copy alone would
    // leave the next save without its record.
    EXPECT_NE(*text, c.content) << c.file << " is rebuilt";
    EXPECT_TRUE(game.LogContains(c.file)) << c.file;
  }
  // Id 6 with count 0 shows that the record was made afresh: neither the 7 nor the count of 5 from
  // the bad file got through.
  EXPECT_EQ(game.state().catalogs._all_prods[6].prod_id, 6);
  EXPECT_EQ(game.state().catalogs._all_prods[6].prod_count, 0);
  EXPECT_EQ(game.state().catalogs._all_dishes[9].dish_id, 9);
  EXPECT_EQ(game.state().catalogs._all_dishes[9].dish_count, 0);
  // One line per bad file, and a second start finds nothing wrong.
  game.TakeLog();
  // The log was emptied just before, so the loop below sees only the lines of this second start.
  game.Relaunch();
  for (const Case& c : cases) EXPECT_FALSE(game.LogContains(c.file)) << c.file;
}

// Both Rewrite methods work on the record they are given: the id picks the file, and the members
// found in it are laid over the record in place.
TEST(DataCatalog, RewriteOverlaysTheFileOntoARecord) {
  GameHarness game;
  // The two files hold only an id and a count, so any other field seen later must come from the
  // record passed in.
  game.files().ReplaceAtomically("product_4.json", R"({"prod_id": 4, "prod_count": 5})");
  game.files().ReplaceAtomically("dish_6.json", R"({"dish_id": 6, "dish_count": 9})");
  Product prod(4, 0, 1);
  prod.times_mined = 3;
  game.Get<game::ProductsHandler>().RewriteProdObjectData(prod);
  EXPECT_EQ(prod.prod_count, 5);
  EXPECT_EQ(prod.times_mined, 3) << "a field the file lacks keeps its value";
  EXPECT_EQ(prod.prod_level, 1);
  Dish dish(6, 2);
  game.Get<game::DishesHandler>().RewriteDishesObjectData(dish);
  EXPECT_EQ(dish.dish_count, 9);
  EXPECT_EQ(dish.dish_lvl, 2);
  // After a call the handler's path names the file that it worked on last.
  EXPECT_EQ(game.Get<game::DishesHandler>().path, game.files().PathOf("dish_6.json").string());
  // A file that is not a record leaves the record as it was, with a log line.
  game.files().ReplaceAtomically("dish_6.json", "{ broken");
  // The record still holds the 9 from the good file. A failed read must not reset it to zero or to
  // a new record.
  game.Get<game::DishesHandler>().RewriteDishesObjectData(dish);
  EXPECT_EQ(dish.dish_count, 9);
  EXPECT_TRUE(game.LogContains("dish_6.json"));
}

// The rows for dish 0 show the rule: the price starts at 2 and rises by 1 for each dish held, so
// 10 give 12 and 498 give exactly 500. That is the maximum, and 499 or 10000 change nothing. Dish
// 29 stops at 30000 in the same way.
TEST(DataCatalog, DishPricesClimbToTheirMaximum) {
  GameHarness game;
  auto& dishes = game.Get<game::DishesHandler>();
  struct Case {
    int id;
    double count;
    float price;
  };
  for (const Case& c : {Case{0, 0, 2}, Case{0, 10, 12}, Case{0, 498, 500}, Case{0, 499, 500},
                        Case{0, 10000, 500}, Case{2, 100, 405}, Case{29, 100, 10250},
                        Case{29, 430, 30000}, Case{29, 500, 30000}, Case{44, 0, 35000},
                        Case{45, 10, 43000}, Case{46, 1000, 200000}}) {
    // The count is set straight in the catalog and the price follows with no save or reload
    // between. All prices are whole numbers small enough for a float to hold exactly, so plain
    // equality works.
    game.state().catalogs._all_dishes[c.id].dish_count = c.count;
    EXPECT_EQ(dishes.ReturnCurrDishPrice(c.id), c.price) << c.id << " x " << c.count;
  }
}

TEST(DataCatalog, PicturesCoverEveryProductAndDish) {
  GameHarness game;
  auto& registry = game.Get<StatsSaver>();
  ASSERT_EQ(registry.product_sprites.size(), 28u);
  ASSERT_EQ(registry.dishes_sprites.size(), 47u);
  // Calling rfind with position 0 can match only at the start of the string, so this is a test for
  // the prefix.
  for (const auto& p : registry.product_sprites) EXPECT_EQ(p.rfind("emoji:", 0), 0u) << p;
  for (const auto& p : registry.dishes_sprites) EXPECT_EQ(p.rfind("emoji:", 0), 0u) << p;
}

// Each call adds one to a float counter whose key ends in the product id, so two calls for id 3
// leave 2 under AmountOfProd3.
TEST(DataCatalog, RegistryCountsAmountOfProd) {
  GameHarness game;
  StatsSaver::SaveProducts(game.prefs(), 3);
  StatsSaver::SaveProducts(game.prefs(), 3);
  EXPECT_EQ(game.prefs().GetFloat("AmountOfProd3"), 2);
}

// Every key with its value and type, as text; "LastSession" only as present (it holds the time).
std::map<std::string, std::string> Snapshot(platform::PreferencesStore& p) {
  // The type goes into the text, so a key that came back as a float instead of an int shows up as
  // a difference even when the number is the same. The map sorts by key, so the order in which the
  // store lists them does not matter.
  std::map<std::string, std::string> out;
  for (const std::string& key : p.Keys()) {
    // TypeOf gives an optional; it can be read without a check because the key has just come from
    // Keys().
    switch (*p.TypeOf(key)) {
      case platform::PrefType::Int:
        out[key] = "int " + std::to_string(p.GetInt(key));
        break;
      case platform::PrefType::Float:
        out[key] = "float " + platform::FormatGeneral(p.GetFloat(key));
        break;
      case platform::PrefType::Text:
        // Two starts happen at different times, so the value of this key would make equal stores
        // look different.
        out[key] = key == game::kLastSession ? "text" : "text " + p.GetString(key);
        break;
    }
  }
  return out;
}

// Runs the same steps with and without the developer tools: the key must do nothing in the first
// round and bring the store back to a first start in the second.
TEST(Registry, DeveloperResetKeyWorksOnlyWithTheDeveloperTools) {
  for (bool dev : {false, true}) {
    HarnessOptions o;
    o.scene.dev_tools = dev;
    // The lambda is called on the spot, so the first game is closed before the second one starts
    // and only the text snapshot remains. It must run before the hook below is added, or "en"
    // would be taken for the value of a first start.
    const auto fresh = [&] {
      GameHarness first(o);
      return Snapshot(first.prefs());
    }();
    // A language other than the first-start "ru", so that a reset can be told from a store that
    // was never touched.
    o.before_boot = [](platform::PreferencesStore& p, platform::DataDirectory&) { p.SetString(game::kLang, "en"); };
    GameHarness game(o);
    // The changes from here on cover a product file, two float keys and an int key, so that a
    // reset that misses one kind of value is noticed.
    game.state().catalogs._all_prods[2].prod_count = 7;
    game::ProductsHandler::SaveProdData(game.files(), game.state().catalogs._all_prods[2]);
    game.prefs().SetFloat(game::kMoney, 50);
    game.prefs().SetInt(game::WeaponLvlKey(3), 4);
    game.prefs().SetFloat(game::kProdsSmashedFixed, 99);
    game.Key("d");
    // The press is handled in the next frame, so one has to pass before the store is looked at.
    game.Frames(1);
    if (!dev) {
      EXPECT_EQ(game.prefs().GetFloat(game::kMoney), 50);
      EXPECT_EQ(game.prefs().GetString(game::kLang), "en");
      continue;
    }
    // The reload has created every key again with the value of a first start.
    EXPECT_EQ(Snapshot(game.prefs()), fresh);
    EXPECT_EQ(game.prefs().GetString(game::kLang), "ru");
    EXPECT_EQ(game.state().catalogs.prods_names[0], "Яйцо");
    // The reset clears the store and not the data directory: the count of 7 was saved to the
    // product file and is loaded again.
    EXPECT_EQ(game.state().catalogs._all_prods[2].prod_count, 7) << "files are kept";
  }
}

}  // namespace
