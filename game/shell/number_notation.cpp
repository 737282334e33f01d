/*
 * Writes numbers in the notation the player chose and builds label texts from words and numbers.
 * NumberText grows two strings in step, the full text and a compact one, and ApplyTo hands both to
 * the label at the end. Both forms of a number go through Show, so they share its threshold of
 * 1000.
 */
#include "game/shell/number_notation.h"

#include <cmath>

#include "game/data/keys.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/text.h"

namespace game {

namespace {

template <class T>
std::string Show(Notation n, T value, std::string plain) {
  // The caller's text stays for infinity, NaN and sizes below 1000. The sign is ignored: 999.5
  // keeps its plain text, while -1500 is reformatted.
  if (n == Notation::kPlain || !std::isfinite(value) || !(std::fabs(value) >= 1000)) return plain;
  return n == Notation::kShort ? platform::FormatShort(value) : platform::FormatScientific(value);
}

// The compact form of a plain number: short from 1000 on, else the text itself. The other
// notations are compact already.
template <class T>
std::string Compact(Notation n, T value, const std::string& shown) {
  if (n != Notation::kPlain) return shown;
  return Show(Notation::kShort, value, shown);
}

}  // namespace

// A missing or unknown value falls back to plain. The two words must match those of NotationName,
// or a saved choice would not be recognised.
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
  return "plain";
}

// Goes round in a circle: plain, short, scientific, then plain again.
Notation NextNotation(Notation n) {
  switch (n) {
    case Notation::kPlain: return Notation::kShort;
    case Notation::kShort: return Notation::kScientific;
    case Notation::kScientific: break;
  }
  return Notation::kPlain;
}

// Separate float and double overloads pass the value on in its own type, so a float is not widened
// before formatting.
std::string ShowNumber(Notation n, float value, std::string plain) {
  return Show(n, value, std::move(plain));
}
std::string ShowNumber(Notation n, double value, std::string plain) {
  return Show(n, value, std::move(plain));
}

// Words go into both strings, which keeps them equal except where a number has a shorter form.
NumberText& NumberText::Words(std::string_view words) {
  text_ += words;
  compact_ += words;
  return *this;
}

NumberText& NumberText::Number(float value, std::string plain) {
  // `plain` is moved from here, so the compact form is built from `shown`. Under plain notation
  // 950 adds the same text to both strings, and 1500 adds its short form to the compact one only.
  std::string shown = Show(notation_, value, std::move(plain));
  compact_ += Compact(notation_, value, shown);
  text_ += shown;
  return *this;
}

NumberText& NumberText::Number(double value, std::string plain) {
  std::string shown = Show(notation_, value, std::move(plain));
  compact_ += Compact(notation_, value, shown);
  text_ += shown;
  return *this;
}

NumberText& NumberText::General(float value) {
  return Number(value, platform::FormatGeneral(value));
}

NumberText& NumberText::General(double value) {
  return Number(value, platform::FormatGeneral(value));
}

void NumberText::ApplyTo(platform::Text* label) const {
  // The compact text is left empty when it would equal the full one, as it does under the short
  // and scientific notations.
  if (!label) return;
  // Before SetText, which marks the label for redrawing.
  label->compact_text = compact_ == text_ ? std::string() : compact_;
  label->SetText(text_);
}

}  // namespace game
