// The language of a first start, from the player's locale: "ru" for a Russian locale ("ru",
// "ru_RU.UTF-8", "ru-RU" as browsers name it), "en" for anything else. On the desktop the first
// of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides, as the C library itself
// chooses the language of its messages; in the browser it is the page's navigator.language.
#pragma once

#include <string>
#include <string_view>

namespace platform { class PreferencesStore; }

namespace game {

std::string LanguageOfLocale(std::string_view locale);

// The desktop's locale name: the first of the three variables that is set and not empty.
std::string_view DesktopLocale(std::string_view lc_all, std::string_view lc_messages,
                               std::string_view lang);

// Writes "Lang" from the locale when no language is saved yet; a saved one is left alone.
void ChooseFirstLanguage(platform::PreferencesStore& prefs, std::string_view locale);

}  // namespace game
