/*
 * Fills the Russian and English lists, picks one language from the preferences, and writes its
 * texts to the labels bound in DescribeFields. The work is done once, in Start, so the labels must
 * be bound by then. Labels and texts are matched by position alone.
 */
#include "game/bankruptcy/restart_text_handler.h"

#include "game/data/keys.h"
#include "platform/engine/scene_fields.h"
#include "platform/prefs/preferences_store.h"
#include "platform/ui/text.h"

namespace game {

void RestartTextHandler::DescribeFields(platform::SceneFields& f) {
  f.List("upgr_sliders_text", upgr_sliders_text);
  f.Ref("you_lose_text", you_lose_text);
  f.Ref("you_lose_text_text", you_lose_text_text);
  f.Ref("you_receive_text_text", you_receive_text_text);
  f.Ref("reject_button_text", reject_button_text);
  f.Ref("bankrupt_button_text", bankrupt_button_text);
}

void RestartTextHandler::Start() {
  // The position in each list is the upgrade number: index 3, the product price, is the upgrade
  // that RestartUpgradeHandler moves in steps of 0.05.
  upgr_sliders_ru = {"Время бонуса (+сек)", "Крит шанс(%)", "Крит урон (+)", "Цена продукта (-%)",
                     "Время оффлайн (+мин)"};
  upgr_sliders_en = {"Bonus time (+sec)", "Crit chance (%)", "Crit damage (+)",
                     "Product price (-%)", "Offline time (+min)"};
  accept_texts_ru = {"Вы потеряете: ", "Весь опыт и монеты, ингредиенты и приготовленные блюда",
                     "Вы получите:"};
  accept_texts_en = {"You'll lose:", "Exp and coins, ingredients and dishes", "You'll receive"};

  // A label the scene left unbound is skipped, so the others still get their texts.
  auto set = [](platform::Text* label, const std::string& text) {
    if (label) label->SetText(text);
  };
  const bool en = prefs().GetString(kLang) == "en";
  // Five names per language: a sixth label, if the scene had one, is left alone.
  for (std::size_t k = 0; k < upgr_sliders_text.size() && k < upgr_sliders_ru.size(); ++k)
    set(upgr_sliders_text[k], en ? upgr_sliders_en[k] : upgr_sliders_ru[k]);
  // Entry 0 is the heading and goes to you_lose_text_text; entry 1, the list of what is lost, goes
  // to you_lose_text.
  const auto& accept = en ? accept_texts_en : accept_texts_ru;
  set(you_lose_text_text, accept[0]);
  set(you_lose_text, accept[1]);
  set(you_receive_text_text, accept[2]);
  set(reject_button_text, en ? "Exit" : "Отмена");
  set(bankrupt_button_text, en ? "Bankruptcy" : "Банкротство");
}

}  // namespace game
