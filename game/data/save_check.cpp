/*
 * Decides whether a save snapshot can be accepted, without changing it. CheckSave tests each key
 * against a table of types and ranges, limits how much unknown data may come along, and then has
 * the files parsed and checked. The first problem found ends the work and is returned as text; an
 * empty result means that none was found.
 */
#include "game/data/save_check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "game/data/dish.h"
#include "game/data/keys.h"
#include "game/data/product.h"
#include "game/data/record_file.h"
#include "game/kitchen/coocking_level_handler.h"
#include "game/kitchen/order.h"
#include "game/shell/ah_save.h"
#include "platform/storage/json_record.h"
#include "platform/text/number_format.h"
#include "platform/time/clock.h"

namespace game {

namespace {

using platform::PrefType;
using platform::SavedKey;

// What a key of the table may hold. Ranges are inclusive; a float must also be finite.
struct KeyRule {
  // The type decides which of the other fields count: min and max for ints and floats, text_ok for
  // texts.
  PrefType type;
  double min = -INFINITY;
  double max = INFINITY;
  // For texts: whether the value is allowed (nullptr: any text).
  std::function<bool(const std::string&)> text_ok;
  // Completes the message after "not", as in: is "fr", not "ru" or "en".
  const char* text_wanted = "";
};

// With one argument there is only a lower bound, so Int(0) accepts zero and everything above.
KeyRule Int(double min, double max = INFINITY) { return {PrefType::Int, min, max, {}, ""}; }
KeyRule Float(double min, double max = INFINITY) { return {PrefType::Float, min, max, {}, ""}; }
// The list is moved into the lambda, which must own it because the rule outlives this call. The
// two zeros are unused for texts.
KeyRule OneOf(std::vector<std::string> allowed, const char* wanted) {
  return {PrefType::Text, 0, 0,
          [allowed = std::move(allowed)](const std::string& v) {
            return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
          },
          wanted};
}
KeyRule Moment() {
  return {PrefType::Text, 0, 0,
          [](const std::string& t) { return platform::ParseLocalTime(t).has_value(); },
          "a date and time"};
}

// Built once, on the first call. A key left out of this table is not rejected but counted as
// unknown, so a new preference needs an entry here to have its type and range checked.
const std::map<std::string, KeyRule, std::less<>>& KeyTable() {
  static const std::map<std::string, KeyRule, std::less<>> table = [] {
    std::map<std::string, KeyRule, std::less<>> t;
    t[kLang] = {PrefType::Text, 0, 0, [](const std::string& v) { return v == "ru" || v == "en"; },
                "\"ru\" or \"en\""};
    t[kLastSession] = Moment();
    t[kLatestSeenTime] = Moment();
    for (const char* key : {kMoney, kHatLevelExp, kDishesCoocked, kDishesCoockedFixed, kProdsSmashed,
                            kProdsSmashedFixed, kRestartPoints, kHelpersStrength, kProdX2Chance,
                            kCritChance, kCritDamage})
      t[key] = Float(0);
    t[kClickStrength] = Float(1);
    // Minus infinity as the lower bound leaves only the finiteness test, so negative values pass.
    t[kProdHp] = Float(-INFINITY);
    t[kHatLevel] = Int(0, CoockingLevelHandler::kTopLevel);
    t[kCoockingLevel] = Int(1);
    t[kProdToShow] = Int(0, kProductCount - 1);
    // The tops of the five bankruptcy upgrades.
    const double tops[kRestartUpgradeCount] = {300, 40, 200, 20, 180};
    // These tops repeat upgr_values_max of RestartUpgradeHandler. If one is raised there and not
    // here, a save with that upgrade bought beyond the old top is refused.
    for (int k = 0; k < kRestartUpgradeCount; ++k) t[RestartUpgradeKey(k)] = Float(0, tops[k]);
    for (int i = 0; i < kHelperCount; ++i) t[HelperLvlKey(i)] = Int(0);
    for (int i = 0; i < kWeaponCount; ++i) t[WeaponLvlKey(i)] = Int(0);
    for (int id = 0; id < kProductCount; ++id) t[AmountOfProdKey(id)] = Float(-INFINITY);
    t[kIsX2BonusActive] = Int(0, 1);
    t[kRewardedEnded] = Int(0, 1);
    t[kAdProdsMultiplier] = Int(1, 2);
    // Seconds left of a running bonus: up to a minute plus the bonus upgrade's 300 seconds; a
    // frame may take it just below zero before it ends.
    t[kX2BonusTimer] = Float(-1, 360);
    // The player's settings and statistics: what the settings panel can set, and counts that
    // only grow from zero.
    t[kSoundOn] = Int(0, 1);
    t[kShowGoal] = Int(0, 1);
    t[kReduceMotion] = Int(0, 1);
    t[kNotation] = OneOf({"plain", "short", "scientific"}, "\"plain\", \"short\" or \"scientific\"");
    for (const char* key : {kStatTaps, kStatCrits, kStatProductsBroken, kStatOrdersFilled,
                            kStatBankruptcies})
      t[key] = Int(0);
    for (const char* key : {kStatDrops, kStatDishesCooked, kStatMoneyEarned, kStatOfflineUnits})
      t[key] = Float(0);
    // Ten billion seconds are three centuries of play.
    t[kStatTimePlayed] = Float(0, 1e10);
    // The window's last size in pixels; no display is larger.
    t[kWindowOutputWidth] = Int(1, kMaxWindowOutputPixels);
    t[kWindowOutputHeight] = Int(1, kMaxWindowOutputPixels);
    return t;
  }();
  return table;
}

// The article is part of the name because CheckKey puts it straight into a sentence. The final
// return covers a value outside the enum.
const char* TypeName(PrefType type) {
  switch (type) {
    case PrefType::Int: return "an int";
    case PrefType::Float: return "a float";
    case PrefType::Text: return "a text";
  }
  return "a text";
}

std::string ValueText(const SavedKey& key) {
  switch (key.type) {
    case PrefType::Int: return std::to_string(key.int_value);
    case PrefType::Float: return platform::FormatGeneral(key.float_value);
    case PrefType::Text: return "\"" + key.text_value + "\"";
  }
  return {};
}

// Gives one of three forms: "finite" with no bounds, "at least 1" with a lower bound, "from 0 to
// 27" with both. No rule in the table has an upper bound alone.
std::string RangeText(const KeyRule& rule) {
  if (rule.max == INFINITY) return rule.min == -INFINITY ? "finite" : "at least " + platform::FormatGeneral(rule.min);
  return "from " + platform::FormatGeneral(rule.min) + " to " + platform::FormatGeneral(rule.max);
}

// Accepts 1 to 100 bytes of letters, digits, underscore, dot and hyphen. The loop uses unsigned
// char because isalnum is undefined for negative values, which bytes above 127 can be as plain
// char.
bool PlainKeyName(const std::string& name) {
  if (name.empty() || name.size() > 100) return false;
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '_' || c == '.' || c == '-')) return false;
  return true;
}

// The size a key of another version takes in the save.
std::size_t KeyBytes(const SavedKey& key) { return key.name.size() + key.text_value.size() + 16; }

// A known key must have the right type and then a permitted value; an unknown one gets only
// general limits. Returns nothing when the key is acceptable.
std::optional<std::string> CheckKey(const SavedKey& key) {
  const std::string what = "key \"" + key.name + "\"";
  const auto& table = KeyTable();
  auto it = table.find(key.name);
  if (it == table.end()) {
    // A key of another version: taken as it is, within reason.
    if (!PlainKeyName(key.name)) return "has a key whose name is not a key name";
    if (key.type == PrefType::Float && !std::isfinite(key.float_value))
      return what + " is not a finite number";
    if (key.type == PrefType::Text && key.text_value.size() > kMaxUnknownKeyText)
      return what + " is too long";
    return std::nullopt;
  }
  const KeyRule& rule = it->second;
  // The type is tested first, since the value is read from a different field for each type. Money
  // stored as an int is refused even if the number itself would be in range.
  if (key.type != rule.type)
    return what + " is " + TypeName(key.type) + ", not " + TypeName(rule.type);
  switch (key.type) {
    case PrefType::Int:
      // Both ends are allowed: ProdToShow may be 27, while 28 gives: key "ProdToShow" is 28, not
      // from 0 to 27.
      if (key.int_value < rule.min || key.int_value > rule.max)
        return what + " is " + ValueText(key) + ", not " + RangeText(rule);
      break;
    case PrefType::Float:
      // The finiteness test is needed besides the bounds: NaN compares false with both of them,
      // and positive infinity is not greater than an infinite max, so either would pass.
      if (!std::isfinite(key.float_value) || key.float_value < rule.min ||
          key.float_value > rule.max)
        return what + " is " + ValueText(key) + ", not " + RangeText(rule);
      break;
    case PrefType::Text:
      if (rule.text_ok && !rule.text_ok(key.text_value))
        return what + " is " + ValueText(key) + ", not " + rule.text_wanted;
      break;
  }
  return std::nullopt;
}

// Puts the file name before the parser's message, so the result tells which file is at fault.
template <class Record>
std::optional<std::string> ParseRecord(const platform::SavedFile& file, Record& record) {
  if (auto error = platform::ReadRecord(file.content, record)) return file.name + " " + *error;
  return std::nullopt;
}

// A product or dish file: its record, its own id, no negative count.
template <class Record>
std::optional<std::string> CheckCatalogFile(const platform::SaveSnapshot& save,
                                            const std::string& name, int32_t Record::*id_field,
                                            int32_t id, double Record::*count_field) {
  // A missing file is a problem here, although at a start the handlers would rebuild it from their
  // tables: taking such a save would silently reset that product or dish.
  const platform::SavedFile* file = save.FindFile(name);
  if (!file) return "has no " + name;
  Record record;
  if (auto error = ParseRecord(*file, record)) return error;
  // The id must agree with the file name; the loader would otherwise move the file aside at the
  // next start and lose its count.
  if (record.*id_field != id)
    return name + " holds the record of " + std::to_string(record.*id_field) + ", not " + std::to_string(id);
  if (record.*count_field < 0) return name + " holds a negative count";
  return std::nullopt;
}

// Works in three passes: the product and dish files must exist and be valid, no file may exceed
// the size the loader reads, and each file left must be one of the other known kinds.
std::optional<std::string> CheckFiles(const platform::SaveSnapshot& save) {
  std::map<std::string, bool> known;  // name -> seen
  for (int id = 0; id < kProductCount; ++id) {
    if (auto e = CheckCatalogFile<Product>(save, ProductFileName(id), &Product::prod_id, id,
                                           &Product::prod_count))
      return e;
  }
  for (int id = 0; id < kDishCount; ++id) {
    if (auto e = CheckCatalogFile<Dish>(save, DishFileName(id), &Dish::dish_id, id, &Dish::dish_count))
      return e;
  }
  for (const platform::SavedFile& file : save.files) {
    // What the game would not read at its next start (it would set the file aside).
    if (file.content.size() > kMaxRecordFileBytes)
      return file.name + " is larger than " + std::to_string(kMaxRecordFileBytes) + " bytes";
  }
  for (const platform::SavedFile& file : save.files) {
    // Names are compared whole with the generated ones, so product_27.json matches, but
    // product_28.json does not and ends up refused as unknown.
    const bool catalog = [&] {
      for (int id = 0; id < kProductCount; ++id)
        if (file.name == ProductFileName(id)) return true;
      for (int id = 0; id < kDishCount; ++id)
        if (file.name == DishFileName(id)) return true;
      return false;
    }();
    if (catalog) continue;
    if (file.name == kOrderFile) {
      // Parsing is not enough for an order: it must also pass IsPlayableOrder for the catalog's
      // dish count.
      Order order;
      if (auto error = ParseRecord(file, order)) return error;
      if (!IsPlayableOrder(order, kDishCount))
        return std::string(kOrderFile) + " does not hold an order of the catalog's dishes";
    } else if (file.name == std::string(AHSave::kSampleName) + ".json") {
      // Only readability matters here; the parsed contents are dropped.
      Save sample;
      if (auto error = ParseRecord(file, sample)) return error;
    } else {
      return "holds a file the game does not know: " + file.name;
    }
  }
  return std::nullopt;
}

}  // namespace

// Keys are checked before files, so a save with faults in both reports the key.
std::optional<std::string> CheckSave(const platform::SaveSnapshot& save) {
  std::size_t unknown = 0, unknown_bytes = 0;
  for (const SavedKey& key : save.keys) {
    if (auto problem = CheckKey(key)) return problem;
    // Unknown keys passed CheckKey one by one; here their number and total size are added up. A
    // key "Foo" with a 10-byte text counts 3 + 10 + 16 = 29 bytes.
    if (!KeyTable().contains(key.name)) {
      ++unknown;
      unknown_bytes += KeyBytes(key);
    }
  }
  // Every later start reads every key, and every backup holds them all.
  if (unknown > kMaxUnknownKeys)
    return "has " + std::to_string(unknown) + " keys the game does not know (at most " +
           std::to_string(kMaxUnknownKeys) + ")";
  // The count limit alone would let a few long texts through and the byte limit alone many tiny
  // keys, so both are applied. A total equal to the limit is accepted.
  if (unknown_bytes > kMaxUnknownKeyBytes)
    return "has " + std::to_string(unknown_bytes) + " bytes of keys the game does not know (at most " +
           std::to_string(kMaxUnknownKeyBytes) + ")";
  return CheckFiles(save);
}

}  // namespace game
