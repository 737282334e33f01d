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
std::string_view NotationName(Notation n);  // "plain", "short", "scientific"
Notation NextNotation(Notation n);          // plain -> short -> scientific -> plain

// A number in notation `n`: the rules' own text `plain` in plain notation, below 1000 and for the
// non-finite values; otherwise the short or scientific form of `value`.
std::string ShowNumber(Notation n, float value, std::string plain);
std::string ShowNumber(Notation n, double value, std::string plain);

// A label's text made of words and numbers. Beside the text it keeps a compact form (every
// number short) that the painter draws when the plain text would have to shrink below a legible
// size; it is left empty when it would be the same text.
class NumberText {
 public:
  explicit NumberText(Notation n) : notation_(n) {}

  NumberText& Words(std::string_view words);
  NumberText& Number(float value, std::string plain);
  NumberText& Number(double value, std::string plain);
  // A number whose rule text is the general format of its type.
  NumberText& General(float value);
  NumberText& General(double value);

  const std::string& text() const { return text_; }
  const std::string& compact() const { return compact_; }
  // Sets the label's compact form and text (nothing when `label` is null).
  void ApplyTo(platform::Text* label) const;

 private:
  Notation notation_;
  std::string text_;
  std::string compact_;
};

}  // namespace game
