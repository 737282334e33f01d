// The double-production bonus: BonusHandler on GameManager, its pop-up button with the two corner
// objects of its area, and the badge with the countdown (right column, under the language
// button), all on the main screen: the button is drawn under every panel, so it never covers
// an open one.
#include "game/scene/scene_context.h"
#include "game/scene/widgets.h"
#include "game/shell/bonus_handler.h"
#include "platform/engine/scene_fields.h"

namespace game {

void BuildBonusArea(SceneContext& ctx) {
  auto& bonus = ctx.manager->AddComponent<BonusHandler>();

  // The button may appear with its centre anywhere in x 60..480, y 180..720: whole above the
  // bottom bar (y 800), which it never covers.
  platform::GameObject& left_upper = ctx.main_screen->AddChild("BonusAreaLeftUpper");
  left_upper.SetRect(60, 180, 0, 0);
  platform::GameObject& right_down = ctx.main_screen->AddChild("BonusAreaRightDown");
  right_down.SetRect(480, 720, 0, 0);

  auto& button = MakeButton(*ctx.main_screen, "BonusButton", 230, 410, 88, 88, {},
                            std::string("BonusHandler.BonusClicked"), std::nullopt,
                            theme::kButtonAlt);
  button.gameObject().GetComponent<platform::Image>()->corner_radius = 44;
  MakeImage(button.gameObject(), "Icon", 14, 6, 60, 60, "emoji:1F381");
  MakeLabel(button.gameObject(), "Text", 0, 60, 88, 24, "×2", 20, theme::kTextLight);
  button.gameObject().SetActive(false);

  platform::GameObject& badge =
      MakePanel(*ctx.main_screen, "BonusX2Badge", 406, 68, 120, 48, theme::kButtonAlt);
  badge.GetComponent<platform::Image>()->corner_radius = 10;
  MakeImage(badge, "Icon", 4, 6, 36, 36, "emoji:26A1");
  auto& countdown = MakeLabel(badge, "Countdown", 40, 0, 76, 48, "1:00", 22, theme::kTextLight);
  countdown.bold = true;
  badge.SetActive(false);

  bonus.fields().Set("bonus_image", button.gameObject());
  bonus.fields().Set("left_upper", left_upper);
  bonus.fields().Set("right_down", right_down);
  bonus.fields().Set("activated_bonus_x2_image", badge);
  bonus.fields().Set("activated_bonus_x2_timer_text", countdown.gameObject());
}

}  // namespace game
