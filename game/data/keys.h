// Every key of the preferences store and every data file name, named once. Composed keys join a
// prefix, a plain decimal index and a suffix ("Weapon" + 3 + "Lvl" is "Weapon3Lvl").
#pragma once

#include <string>

namespace game {

inline constexpr const char* kLang = "Lang";                    // text, "ru" or "en"
inline constexpr const char* kLastSession = "LastSession";      // text, local date and time
// text, the same form: the latest moment the game has seen, which never moves back, so a clock
// turned back and forward again cannot pay the same absence twice.
inline constexpr const char* kLatestSeenTime = "LatestSeenTime";
inline constexpr const char* kMoney = "Money";                  // float
inline constexpr const char* kClickStrength = "ClickStrength";  // float
inline constexpr const char* kCritChance = "CritChance";        // float
inline constexpr const char* kCritDamage = "CritDamage";        // float
inline constexpr const char* kProdX2Chance = "ProdX2Chance";    // float, percent
inline constexpr const char* kHelpersStrength = "HelpersStrength";  // float
inline constexpr const char* kHatLevel = "HatLevel";            // int
inline constexpr const char* kHatLevelExp = "HatLevelExp";      // float
inline constexpr const char* kCoockingLevel = "CoockingLevel";  // int
inline constexpr const char* kDishesCoocked = "DishesCoocked";  // float
inline constexpr const char* kDishesCoockedFixed = "DishesCoockedFixed";  // float
inline constexpr const char* kProdsSmashed = "ProdsSmashed";    // float
inline constexpr const char* kProdsSmashedFixed = "ProdsSmashedFixed";  // float
inline constexpr const char* kProdHp = "ProdHp";                // float
inline constexpr const char* kProdToShow = "ProdToShow";        // int
inline constexpr const char* kRestartPoints = "RestartPoints";  // float
inline constexpr const char* kRestartUpgradePrefix = "RestartUpgrade_";  // + 0..4, float
inline constexpr const char* kIsX2BonusActive = "IsX2BonusActive";       // int
inline constexpr const char* kAdProdsMultiplier = "AdProdsMultiplier";   // int
inline constexpr const char* kX2BonusTimer = "X2BonusTimer";             // float
inline constexpr const char* kRewardedEnded = "RewardedEnded";           // int
inline constexpr const char* kAmountOfProdPrefix = "AmountOfProd";       // + product id, float

// Settings of the player's own, which the rules never read; a bankruptcy keeps them.
inline constexpr const char* kNotation = "Notation";  // text: "plain" (default), "short", "scientific"
inline constexpr const char* kSoundOn = "SoundOn";    // int: 1 (default) the tap clicks, 0 silent
inline constexpr const char* kShowGoal = "ShowGoal";  // int: 1 (default) the next goal is shown, 0 hidden
// int: 1 the hit effects are still marks (no rising numbers, flying sparks or drops), 0 they move;
// missing: as the system asks (a browser's prefers-reduced-motion).
inline constexpr const char* kReduceMotion = "ReduceMotion";
// The window's output in pixels when it last opened (int each): the next start prepares its first
// picture at that size. No display is wider or taller than kMaxWindowOutputPixels.
inline constexpr const char* kWindowOutputWidth = "WindowOutputWidth";
inline constexpr const char* kWindowOutputHeight = "WindowOutputHeight";
inline constexpr int kMaxWindowOutputPixels = 32768;
// The player's statistics over the whole life of the save.
inline constexpr const char* kStatTaps = "StatTaps";                      // int
inline constexpr const char* kStatCrits = "StatCrits";                    // int
inline constexpr const char* kStatProductsBroken = "StatProductsBroken";  // int
inline constexpr const char* kStatDrops = "StatDrops";                    // float, units
inline constexpr const char* kStatDishesCooked = "StatDishesCooked";      // float, portions
inline constexpr const char* kStatOrdersFilled = "StatOrdersFilled";      // int
inline constexpr const char* kStatBankruptcies = "StatBankruptcies";      // int
inline constexpr const char* kStatMoneyEarned = "StatMoneyEarned";        // float
inline constexpr const char* kStatTimePlayed = "StatTimePlayed";          // float, seconds
inline constexpr const char* kStatOfflineUnits = "StatOfflineUnits";      // float, units

inline constexpr int kWeaponCount = 18;
inline constexpr int kHelperCount = 13;
inline constexpr int kRestartUpgradeCount = 5;

// "Weapon" + i + "Lvl", int, i = 0..17.
inline std::string WeaponLvlKey(int i) { return "Weapon" + std::to_string(i) + "Lvl"; }
// "Helper" + i + "Lvl", int, i = 0..12.
inline std::string HelperLvlKey(int i) { return "Helper" + std::to_string(i) + "Lvl"; }
// "RestartUpgrade_" + k, float, k = 0..4.
inline std::string RestartUpgradeKey(int k) { return kRestartUpgradePrefix + std::to_string(k); }
// "AmountOfProd" + id, float.
inline std::string AmountOfProdKey(int id) { return kAmountOfProdPrefix + std::to_string(id); }

// Data files in the data directory.
inline std::string ProductFileName(int id) { return "product_" + std::to_string(id) + ".json"; }
inline std::string DishFileName(int id) { return "dish_" + std::to_string(id) + ".json"; }
inline constexpr const char* kOrderFile = "order.json";

}  // namespace game
