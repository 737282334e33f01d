/*
 * Compares the cooking level with the last one seen and plays the banner when it has risen. Start
 * takes the level as the baseline and hides the banner; Update notices a change, fills the texts
 * through Title and News, starts the clock and ends the play after kSeconds. Draw keeps no state:
 * it turns the elapsed fraction into a scale and an opacity, so one call is enough for a still
 * banner.
 */
#include "game/effects/level_up_flourish.h"

#include <algorithm>
#include <string>

#include "game/data/keys.h"
#include "game/kitchen/coocking_level_handler.h"
#include "game/shell/settings_handler.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene_fields.h"
#include "platform/prefs/preferences_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

namespace {
constexpr platform::Colour kBackdrop = platform::Colour::Rgb(80, 150, 90, 0.94f);
// A moment of the flourish past its pop and before its fade: the banner settled, at full strength.
constexpr float kSettled = 0.5f;
}  // namespace

void LevelUpFlourish::DescribeFields(platform::SceneFields& f) {
  f.Ref("level", level);
  f.Ref("banner", banner);
  f.Ref("backdrop", backdrop);
  f.Ref("picture", picture);
  f.Ref("title", title);
  f.Ref("news", news);
}

std::string LevelUpFlourish::Title(int32_t lvl, bool english) {
  return (english ? "Level " : "Уровень ") + std::to_string(lvl) + "!";
}

std::string LevelUpFlourish::News(const KitchenCatalogs& catalogs, int32_t from, int32_t to,
                                  bool english) {
  std::string names;
  auto add = [&](const std::vector<std::string>& table, std::size_t id) {
    // The name tables are separate from the catalogs, so an id without a name is left out of the
    // list.
    if (id >= table.size()) return;
    if (!names.empty()) names += ", ";
    names += table[id];
  };
  // The lower end is excluded: a rise from 2 to 4 lists what levels 3 and 4 unlock, and nothing
  // already announced for level 2.
  auto unlocked = [&](int32_t level) { return level > from && level <= to; };
  for (std::size_t id = 0; id < catalogs._all_prods.size(); ++id)
    if (unlocked(catalogs._all_prods[id].prod_level)) add(catalogs.prods_names, id);
  for (std::size_t id = 0; id < catalogs._all_dishes.size(); ++id)
    if (unlocked(catalogs._all_dishes[id].dish_lvl)) add(catalogs.dishes_names, id);
  if (names.empty()) return names;
  return (english ? "New: " : "Новое: ") + names;
}

void LevelUpFlourish::Start() {
  english_ = prefs().GetString(kLang) == "en";
  // The saved level must be loaded by now, or its loading could look like a rise in the first
  // Update.
  seen_level_ = level ? level->hat_lvl : 0;
  playing_ = false;
  if (banner) banner->SetActive(false);
}

void LevelUpFlourish::Update() {
  if (level && level->hat_lvl != seen_level_) {
    const bool rose = level->hat_lvl > seen_level_;
    const int32_t from = seen_level_;
    // Taken for a fall too, so a drop from 7 to 3 plays nothing and a later rise to 4 does.
    seen_level_ = level->hat_lvl;
    if (rose) {
      if (title) title->SetText(Title(seen_level_, english_));
      const std::string unlocked = News(catalogs_, from, seen_level_, english_);
      if (news) news->SetText(unlocked);
      // A rise during a play starts the time again, with the new texts.
      age_ = 0;
      playing_ = true;
      still_ = SettingsHandler::StillEffects(prefs(), system_reduces_motion);
      if (banner) banner->SetActive(true);
      if (still_) Draw(kSettled);
    }
  }
  if (!playing_) return;
  age_ += frame_time();
  // Tested before drawing, so Draw gets a fraction below 1.
  if (age_ >= kSeconds) {
    playing_ = false;
    if (banner) {
      // A long frame can end the play in the middle of the pop, so the size is put back here.
      banner->rect().scale = 1;
      banner->SetActive(false);
    }
    return;
  }
  if (!still_) Draw(age_ / kSeconds);
}

void LevelUpFlourish::Draw(float t) {
  // Pops up past its size and settles in the first quarter, stays, fades in the last quarter.
  float scale = 1;
  // From 0.5 at t = 0 the scale reaches 1.15 at t = 0.15, then returns to 1 at t = 0.25; with
  // kSeconds at 2 that is 0.3 s and 0.5 s.
  if (t < 0.15f) scale = 0.5f + 0.65f * (t / 0.15f);
  else if (t < 0.25f) scale = 1.15f - 0.15f * ((t - 0.15f) / 0.1f);
  // Half way through the fade, at t = 0.875, this gives 1 - 0.125 / 0.25 = 0.5.
  const float alpha = t < 0.75f ? 1 : std::max(0.0f, 1 - (t - 0.75f) / 0.25f);
  if (banner) {
    banner->rect().scale = scale;
    banner->MarkDirty();
  }
  if (backdrop) backdrop->SetColour({kBackdrop.r, kBackdrop.g, kBackdrop.b, kBackdrop.a * alpha});
  if (picture) picture->SetColour({1, 1, 1, alpha});
  if (title) title->SetColour({1, 1, 1, alpha});
  if (news) news->SetColour({1, 1, 1, alpha});
}

}  // namespace game
