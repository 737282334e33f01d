/*
 * Turns numbers into the text a player reads. Show picks between the rules' own text and a short
 * or scientific form, and ShowNumber returns that pick directly. NumberText joins words and
 * numbers into two strings built side by side, the label's text and its compact form, and ApplyTo
 * hands both to the label. The style is read from the preferences by ReadNumberStyle and then
 * passed along by value, so nothing here remembers the setting.
 */
#include "game/shell/number_notation.h"

#include <cmath>

#include "game/data/keys.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/text.h"

namespace game {

namespace {

// "1.5K" -> "1,5 тыс.": the comma, and the words for the first four thousandfolds.
std::string Russian(std::string shortened) {
  // Runs before a word is appended, because "тыс." ends in a dot of its own that must not become a
  // comma.
  for (char& c : shortened)
    if (c == '.') c = ',';
  static constexpr struct {
    char letter;
    const char* word;
  } kWords[] = {{'K', "\u00A0тыс."}, {'M', "\u00A0млн"}, {'B', "\u00A0млрд"}, {'T', "\u00A0трлн"}};
  // Only the last character is compared, so a letter pair as in "1.5aa" matches nothing and gets
  // just the comma.
  if (!shortened.empty())
    for (const auto& w : kWords)
      if (shortened.back() == w.letter) {
        shortened.pop_back();
        shortened += w.word;
        break;
      }
  return shortened;
}

template <class T>
std::string Shortened(NumberStyle style, T value) {
  // Infinities are answered first, so FormatShort is not asked for them.
  if (std::isinf(value)) return value > 0 ? "\u221E" : "\u2212\u221E";
  std::string s = platform::FormatShort(value);
  // Below 1000 the result of FormatShort is returned untouched in either language, dot included.
  return style.russian && std::fabs(value) >= 1000 ? Russian(std::move(s)) : s;
}

template <class T>
std::string Show(NumberStyle style, T value, std::string plain) {
  const Notation n = style.notation;
  // The size test uses the magnitude, so -1500 is converted like 1500, while 999 keeps the rules'
  // text.
  if (n == Notation::kPlain || !std::isfinite(value) || !(std::fabs(value) >= 1000)) return plain;
  return n == Notation::kShort ? Shortened(style, value) : platform::FormatScientific(value);
}

// A rule text that a player cannot read at a glance: an exponent or an infinity.
bool NeedsShortForm(const std::string& plain) {
  // Only a positive exponent counts: "2.4E+29" matches, a small number written with "E-" does not.
  return plain.find("E+") != std::string::npos || plain.find("Infinity") != std::string::npos;
}

}  // namespace

NumberStyle ReadNumberStyle(const platform::PreferencesStore& prefs) {
  return NumberStyle{ReadNotation(prefs), prefs.GetString(kLang) != "en"};
}

std::string ShortNumber(NumberStyle style, double value) { return Shortened(style, value); }

Notation ReadNotation(const platform::PreferencesStore& prefs) {
  std::string v = prefs.GetString(kNotation);
  if (v == "short") return Notation::kShort;
  if (v == "scientific") return Notation::kScientific;
  return Notation::kPlain;
}

std::string_view NotationName(Notation n) {
  switch (n) {
    case Notation::kShort: return "short";
    case Notation::kScientific: return "scientific";
    case Notation::kPlain: break;
  }
  // Plain shares this return with any value outside the enum.
  return "plain";
}

Notation NextNotation(Notation n) {
  switch (n) {
    case Notation::kPlain: return Notation::kShort;
    case Notation::kShort: return Notation::kScientific;
    case Notation::kScientific: break;
  }
  return Notation::kPlain;
}

std::string ShowNumber(Notation n, float value, std::string plain) {
  // This form carries no language, so short notation gives "1.5K" here even to a Russian player;
  // the NumberStyle overload gives "1,5 тыс.".
  return Show(NumberStyle{n, false}, value, std::move(plain));
}
std::string ShowNumber(Notation n, double value, std::string plain) {
  return Show(NumberStyle{n, false}, value, std::move(plain));
}
std::string ShowNumber(NumberStyle style, double value, std::string plain) {
  return Show(style, value, std::move(plain));
}

NumberText& NumberText::Words(std::string_view words) {
  text_ += words;
  compact_ += words;
  return *this;
}

// Appends one number to both strings. In plain notation 2.4e29 adds "2.4E+29" to the text and
// "240ab" to the compact form; 12 adds the same to both.
template <class T>
NumberText& NumberText::Add(T value, std::string plain) {
  std::string shown = Show(style_, value, std::move(plain));
  if (style_.notation != Notation::kPlain) {
    compact_ += shown;
  } else if (std::isinf(value) || std::fabs(value) >= 1000) {
    // One unreadable number sets drawn_ for the whole label and nothing clears it, so a 1500
    // beside 2.4e29 is drawn short as well.
    compact_ += Shortened(style_, value);
    // The rule text stays the label's text; the short form is what the player sees.
    if (NeedsShortForm(shown)) drawn_ = true;
  } else {
    compact_ += shown;
  }
  text_ += shown;
  return *this;
}

NumberText& NumberText::Number(float value, std::string plain) {
  return Add(value, std::move(plain));
}

NumberText& NumberText::Number(double value, std::string plain) {
  return Add(value, std::move(plain));
}

NumberText& NumberText::General(float value) {
  return Number(value, platform::FormatGeneral(value));
}

NumberText& NumberText::General(double value) {
  return Number(value, platform::FormatGeneral(value));
}

void NumberText::ApplyTo(platform::Text* label) const {
  if (!label) return;
  // Before SetText, which marks the label for redrawing.
  label->compact_text = compact_ == text_ || drawn_ ? std::string() : compact_;
  // Called in both cases, so a label that took a drawn form from an earlier number gets an empty
  // one when the new text can be drawn as it stands.
  label->SetDrawnText(drawn_ ? compact_ : std::string());
  label->SetText(text_);
}

}  // namespace game
