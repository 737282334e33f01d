/*
 * Hides the training panels at the start and shows them as the saved totals pass their marks; once
 * shown, a panel is not hidden here before the next Start.
 */
#include "game/shell/training_handler.h"

#include "game/data/keys.h"
#include "platform/engine/scene_fields.h"
#include "platform/prefs/preferences_store.h"

namespace game {

void TrainingHandler::DescribeFields(platform::SceneFields& f) { f.List("panels", panels); }

void TrainingHandler::Start() {
  for (platform::GameObject* p : panels)
    if (p) p->SetActive(false);
}

void TrainingHandler::Show(std::size_t i) {
  // A short list or an empty slot is skipped.
  if (i < panels.size() && panels[i]) panels[i]->SetActive(true);
}

void TrainingHandler::Update() {
  if (prefs().GetFloat(kProdsSmashedFixed) > 0) {
    Show(4);
    Show(3);
  }
  if (prefs().GetFloat(kDishesCoockedFixed) > 0) {
    Show(0);
    Show(1);
  }
  if (prefs().GetFloat(kDishesCoockedFixed) > 99) Show(2);
}

}  // namespace game
