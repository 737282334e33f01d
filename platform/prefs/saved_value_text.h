// A saved value as one text, for a sink that stores texts (the browser page's IndexedDB):
// "i:<decimal>", "f:<8 hex digits of the float's bits>" (exact, NaN included) or "s:<text>".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/prefs/whole_save.h"

namespace platform {

class DebugLog;
class SavedStore;

std::string EncodeSavedValue(const SavedValue& value);
// nullopt for a text that is not one of the encodings above (damaged, or written by something
// else).
std::optional<SavedValue> DecodeSavedValue(std::string_view encoded);
// Loads one stored key into `store` before play; a text that is no value is ignored with one
// log line, so the key reads as its default.
void LoadEncoded(SavedStore& store, std::string_view key, std::string_view encoded, DebugLog& log);

}  // namespace platform
