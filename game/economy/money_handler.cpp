/*
 * Holds the balance in memory, mirrors it to the preferences and redraws its label. Start loads it
 * once; later changes arrive through IncrMoney, which stores the sum before showing it, so the
 * shops can check prices against the stored value.
 */
#include "game/economy/money_handler.h"

#include <cmath>
#include <cstdio>

#include "game/data/keys.h"
#include "game/data/saved_float.h"
#include "game/shell/number_notation.h"
#include "game/shell/statistics.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/text.h"

namespace game {

void MoneyHandler::DescribeFields(platform::SceneFields& f) { f.Ref("money_text", money_text); }

void MoneyHandler::Start() {
  money = platform::RoundHalfEven(LoadFiniteFloat(prefs(), log(), kMoney, 0));
  ShowMoney();
}

void MoneyHandler::IncrMoney(float mney) {
  money = money + mney;
  prefs().SetFloat(kMoney, money);
  SumStat(prefs(), kStatMoneyEarned, mney);  // earnings only: spending is negative
  ShowMoney();
  state_.Changed();  // every purchase spends through here
}

std::string MoneyHandler::MoneyLabel(float money) {
  if (!std::isfinite(money)) return platform::FormatGeneral(money);
  char buf[64];
  // Truncation comes first because "%.0f" alone would round: 12.9 must show as 12, not 13.
  std::snprintf(buf, sizeof buf, "%.0f", std::trunc(static_cast<double>(money)));
  std::string s = buf;
  // A balance such as -0.4 truncates to negative zero, which prints with a sign.
  if (s == "-0") s = "0";
  return s;
}

void MoneyHandler::ShowMoney() {
  NumberText(ReadNumberStyle(prefs())).Number(money, MoneyLabel(money)).ApplyTo(money_text);
}

}  // namespace game
