// The player's statistics: taps, crits, products broken, drops, dishes cooked, orders filled,
// bankruptcies, money earned, time played and what the helpers collected offline. Each lives
// under a key of its own that the rules never read (game/data/keys.h), so a bankruptcy keeps it;
// the places where these things happen add to them with the calls below.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/component.h"

namespace platform { class PreferencesStore; class Text; class GameObject; }

namespace game {

// Adds to a counted (int) statistic, saturating at the type's top.
void CountStat(platform::PreferencesStore& prefs, const char* key, int64_t amount = 1);
// Adds to a summed (float) statistic; what cannot be summed (not finite, not positive) is left out.
void SumStat(platform::PreferencesStore& prefs, const char* key, double amount);

// StatisticsHandler: counts the time played (saved every ten seconds and at pause and quit) and
// writes the statistics into `statistics_text` while its panel is shown.
class StatisticsHandler final : public platform::Component {
  TK_COMPONENT(StatisticsHandler)
 public:
  static constexpr float kSaveEverySeconds = 10;

  platform::Text* statistics_text = nullptr;

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  // A scene reload (a language or notation change, a bankruptcy) ends this component: the
  // seconds not saved yet are saved first, so the time played never goes back.
  void OnDestroy() override;
  void DescribeFields(platform::SceneFields& f) override;

  // The statistics as lines of text in the player's language and notation.
  std::string StatisticsText() const;
  // A whole number with its digits grouped by thousands: "1,234,567" in English,
  // "1 234 567" (no-break spaces) in Russian; the infinities are "∞" and "−∞".
  static std::string GroupedNumber(double whole, bool russian);

 private:
  void SaveTime();
  float unsaved_seconds_ = 0;
  float since_drawn_ = 0;
  bool drawn_shown_ = false;
};

}  // namespace game
