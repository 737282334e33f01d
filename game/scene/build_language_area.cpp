// The language button, top right of the main screen. It is made last, so it comes after
// MainScreen/Product in the tree: the product target's Start reads the run's `lang_changed`
// before this LangChanger's Start clears it.
#include "game/scene/scene_context.h"
#include "game/scene/widgets.h"
#include "game/shell/lang_changer.h"
#include "platform/engine/scene_fields.h"

namespace game {

void BuildLanguageArea(SceneContext& ctx) {
  auto& button = MakeButton(*ctx.main_screen, "LangButton", 446, 16, 80, 44, "RU",
                            std::string("LangChanger.ChangeLang"), std::nullopt,
                            theme::kPanelDark);
  auto& changer = button.gameObject().AddComponent<LangChanger>(ctx.state);
  changer.fields().Set("lang_text", *button.gameObject().Find("Text"));
}

}  // namespace game
