#include "game/economy/money_handler.h"

#include <cmath>
#include <cstdio>

#include "game/data/keys.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/text.h"

namespace game {

void MoneyHandler::DescribeFields(platform::SceneFields& f) { f.Ref("money_text", money_text); }

void MoneyHandler::Start() {
  if (!prefs().HasKey(kMoney)) prefs().SetFloat(kMoney, 0);
  float stored = prefs().GetFloat(kMoney);
  if (!std::isfinite(stored)) {
    log().Warn("Money: stored balance is not finite; 0 stands in");
    stored = 0;
    prefs().SetFloat(kMoney, 0);
  }
  money = platform::RoundHalfEven(stored);
  ShowMoney();
}

void MoneyHandler::IncrMoney(float mney) {
  money = money + mney;
  prefs().SetFloat(kMoney, money);
  ShowMoney();
}

std::string MoneyHandler::MoneyLabel(float money) {
  if (!std::isfinite(money)) return platform::FormatGeneral(money);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", std::trunc(static_cast<double>(money)));
  std::string s = buf;
  if (s == "-0") s = "0";
  return s;
}

void MoneyHandler::ShowMoney() {
  if (money_text) money_text->SetText(MoneyLabel(money));
}

}  // namespace game
