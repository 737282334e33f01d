/*
 * Maps a locale name to one of two language codes and stores it only if no code is saved.
 */
#include "game/shell/first_language.h"

#include "game/data/keys.h"
#include "platform/prefs/preferences_store.h"

namespace game {

std::string LanguageOfLocale(std::string_view locale) {
  // The third character must end the language part, so "rus" gives "en". The length is tested
  // first, which keeps each index within the text.
  const bool russian = locale.size() >= 2 && (locale[0] == 'r' || locale[0] == 'R') &&
                       (locale[1] == 'u' || locale[1] == 'U') &&
                       (locale.size() == 2 || locale[2] == '_' || locale[2] == '-' ||
                        locale[2] == '.' || locale[2] == '@');
  return russian ? "ru" : "en";
}

std::string_view DesktopLocale(std::string_view lc_all, std::string_view lc_messages,
                               std::string_view lang) {
  // If all three are empty the result is empty too, and LanguageOfLocale turns that into "en".
  return !lc_all.empty() ? lc_all : !lc_messages.empty() ? lc_messages : lang;
}

void ChooseFirstLanguage(platform::PreferencesStore& prefs, std::string_view locale) {
  if (prefs.HasKey(kLang)) return;
  prefs.SetString(kLang, LanguageOfLocale(locale));
}

}  // namespace game
