// The combat stats: tap strength, crit chance, crit damage, double-drop chance and the helpers'
// strength. Each loads its number from its key (creating the key with its default) and offers a
// raise that writes the new value back at once. The raises that other subsystems call are
// class-level and take the store as their first argument.
#pragma once

#include "platform/engine/component.h"

namespace platform { class PreferencesStore; }

namespace game {

class ClickStrengthHandler final : public platform::Component {
  TK_COMPONENT(ClickStrengthHandler)
 public:
  static inline float click_strength = 0;

  // Loaded on creation, so the tap strength is ready before any start step.
  void Awake() override;
  bool HasUpdate() const override { return false; }
  float GetClickStrength() const { return click_strength; }
  // The stored tap strength plus `damage`, held and stored.
  static void IncrClickStrength(platform::PreferencesStore& prefs, float damage);
};

class CritChanceHandler final : public platform::Component {
  TK_COMPONENT(CritChanceHandler)
 public:
  static inline float crit_chance = 0;

  void Start() override;
  bool HasUpdate() const override { return false; }
  float GetCritChance() const { return crit_chance; }
  static void IncrCritChance(platform::PreferencesStore& prefs, float damage);
};

class CritDamageHandler final : public platform::Component {
  TK_COMPONENT(CritDamageHandler)
 public:
  static inline float crit_damage = 0;

  void Start() override;
  bool HasUpdate() const override { return false; }
  float GetCritDamage() const { return crit_damage; }
  static void IncrCritDamage(platform::PreferencesStore& prefs, float damage);
};

class ProdX2ChanceHandler final : public platform::Component {
  TK_COMPONENT(ProdX2ChanceHandler)
 public:
  // Percent chance that a drop is doubled.
  static inline float prod_x2_chance = 0;

  void Start() override;
  bool HasUpdate() const override { return false; }
  float GetX2Chance() const { return prod_x2_chance; }
  static void IncrX2Chance(platform::PreferencesStore& prefs, float damage);
};

class HelpersStrengthHandler final : public platform::Component {
  TK_COMPONENT(HelpersStrengthHandler)
 public:
  float helpers_strength = 0;

  void Start() override;
  bool HasUpdate() const override { return false; }
  // Reads the store, not the held value.
  float GetHelpersStrength() const;
  void IncrHelpersStrength(float damage);
};

// Back to the values of a new process.
void ResetCombatStatStatics();

}  // namespace game
