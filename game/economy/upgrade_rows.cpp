/*
 * Writes row labels where a slot exists, and shows or hides the row below according to the saved
 * level of the current one.
 */
#include "game/economy/upgrade_rows.h"

#include "game/shell/number_notation.h"
#include "platform/engine/game_object.h"
#include "platform/prefs/preferences_store.h"
#include "platform/ui/text.h"

namespace game {

void SetRowLabel(const std::vector<platform::Text*>& labels, int i, const std::string& text) {
  if (i >= 0 && static_cast<std::size_t>(i) < labels.size() && labels[i]) labels[i]->SetText(text);
}

void SetRowLabel(const std::vector<platform::Text*>& labels, int i, const NumberText& text) {
  if (i >= 0 && static_cast<std::size_t>(i) < labels.size()) text.ApplyTo(labels[i]);
}

void ShowNextRow(platform::PreferencesStore& prefs, const std::string& level_key,
                 const std::vector<platform::GameObject*>& panels, platform::GameObject* content,
                 int i) {
  // The empty test must come before the subtraction: size() is unsigned, so size() - 1 on an empty
  // list would wrap to a huge number.
  if (i < 0 || panels.empty() || static_cast<std::size_t>(i) >= panels.size() - 1) return;
  platform::GameObject* next = panels[i + 1];
  if (!next) return;
  if (prefs.GetInt(level_key) >= 1) {
    next->SetActive(true);
    // A row already in the list is not moved again on later refreshes.
    if (content && next->parent() != content) next->SetParent(*content);
  } else {
    next->SetActive(false);
  }
}

}  // namespace game
