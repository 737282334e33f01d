// The language of a first start, from the desktop's locale: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty decides, as the C library itself chooses the language of its
// messages. "ru" for a Russian locale ("ru", "ru_RU.UTF-8", "ru-RU"), "en" for anything else.
#pragma once

#include <string>
#include <string_view>

namespace platform { class PreferencesStore; }

namespace game {

std::string LanguageFromLocale(std::string_view lc_all, std::string_view lc_messages,
                               std::string_view lang);

// Writes "Lang" from the locale when no language is saved yet; a saved one is left alone.
void ChooseFirstLanguage(platform::PreferencesStore& prefs, std::string_view lc_all,
                         std::string_view lc_messages, std::string_view lang);

}  // namespace game
