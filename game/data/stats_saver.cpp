/*
 * Sets the starting values that the rest of the scene reads, and counts products one unit at a
 * time.
 */
#include "game/data/stats_saver.h"

#include "game/data/keys.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/prefs/preferences_store.h"

namespace game {

void StatsSaver::Awake() {
  if (!prefs().HasKey(kLang)) prefs().SetString(kLang, "ru");
  state_.run._click_works = true;
  state_.redraw._prod_panel_opened = false;
}

void StatsSaver::Update() {
  // The developer reset: every key goes, the data files stay.
  if (!dev_keys_ || !engine().KeyDownThisFrame("d")) return;
  prefs().DeleteAll();
  // The wipe comes first, so the new scene's Awake finds no language and writes the default again.
  engine().ReloadScene();
}

void StatsSaver::SaveProducts(platform::PreferencesStore& prefs, int32_t prod_num) {
  std::string key = AmountOfProdKey(prod_num);
  prefs.SetFloat(key, prefs.GetFloat(key) + 1);
}

}  // namespace game
