// How the player reads numbers: "Notation" holds "plain" (the default: every text as the rules
// write it), "short" (1.5K, 2.3M, ... 1.5aa) or "scientific" (1.5e15). Labels that show a number
// build their text with NumberText, so money, prices, damages, hit points and amounts all follow
// the setting; a change reloads the scene, so every label is built again in the new notation.
#pragma once

#include <string>
#include <string_view>

namespace platform { class PreferencesStore; class Text; }

namespace game {

enum class Notation { kPlain, kShort, kScientific };

// The saved setting; a missing or unknown value is plain.
Notation ReadNotation(const platform::PreferencesStore& prefs);

// The notation with the language it is read in: Russian short forms take the decimal comma and
// the Russian words for thousand, million, billion and trillion ("1,5\u00A0тыс.", "2,3\u00A0млн")
// before the letter pairs ("1,5aa").
struct NumberStyle {
  Notation notation = Notation::kPlain;
  bool russian = false;
};
// The saved notation and language ("Lang" other than "en" reads Russian, as every text does).
NumberStyle ReadNumberStyle(const platform::PreferencesStore& prefs);
// The short form of `value` in `style`'s language; "∞" and "−∞" for the infinities.
std::string ShortNumber(NumberStyle style, double value);
std::string_view NotationName(Notation n);  // "plain", "short", "scientific"
Notation NextNotation(Notation n);          // plain -> short -> scientific -> plain

// A number in notation `n`: the rules' own text `plain` in plain notation, below 1000 and for the
// non-finite values; otherwise the short or scientific form of `value`.
std::string ShowNumber(Notation n, float value, std::string plain);
std::string ShowNumber(Notation n, double value, std::string plain);
std::string ShowNumber(NumberStyle style, double value, std::string plain);

// A label's text made of words and numbers. Beside the text it keeps a compact form (every
// number short) that the painter draws when the plain text would have to shrink below a legible
// size; it is left empty when it would be the same text. In plain notation a number whose rule
// text needs an exponent ("2.4E+29") or is infinite is drawn in its short form ("240ab", "∞")
// while the label's text stays the rules' own.
class NumberText {
 public:
  explicit NumberText(NumberStyle style) : style_(style) {}
  explicit NumberText(Notation n) : style_{n, false} {}

  NumberText& Words(std::string_view words);
  NumberText& Number(float value, std::string plain);
  NumberText& Number(double value, std::string plain);
  // A number whose rule text is the general format of its type.
  NumberText& General(float value);
  NumberText& General(double value);

  const std::string& text() const { return text_; }
  const std::string& compact() const { return compact_; }
  // What is drawn: the text, or the compact form when a number of it needs one.
  const std::string& shown() const { return drawn_ ? compact_ : text_; }
  // Sets the label's compact form, drawn form and text (nothing when `label` is null).
  void ApplyTo(platform::Text* label) const;

 private:
  template <class T>
  NumberText& Add(T value, std::string plain);

  NumberStyle style_;
  std::string text_;
  std::string compact_;
  bool drawn_ = false;  // a number of the text is drawn in its compact form
};

}  // namespace game
