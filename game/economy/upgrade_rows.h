// What the weapons and helpers screens share: one label per row and column, and a list that
// grows by one row once the row above it has been bought.
#pragma once

#include <string>
#include <vector>

namespace platform { class GameObject; class PreferencesStore; class Text; }

namespace game {

class NumberText;

// Sets the label of row `i`, when the scene has one there.
void SetRowLabel(const std::vector<platform::Text*>& labels, int i, const std::string& text);
void SetRowLabel(const std::vector<platform::Text*>& labels, int i, const NumberText& text);

// The row after `i`: shown and moved into the list's `content` (keeping its placement) once the
// level under `level_key` (row i's) is 1 or more, hidden otherwise. The last row has none.
void ShowNextRow(platform::PreferencesStore& prefs, const std::string& level_key,
                 const std::vector<platform::GameObject*>& panels, platform::GameObject* content,
                 int i);

}  // namespace game
