// The combat stats: tap strength, crit chance, crit damage, double-drop chance and the helpers'
// strength. Each loads its number from its key (creating the key with its default) into the
// run's state and offers a raise that writes the new value back at once. The raises that other
// subsystems call are class-level and take the run and the store as their first arguments.
#pragma once

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform { class PreferencesStore; }

namespace game {

class ClickStrengthHandler final : public platform::Component {
  TK_COMPONENT(ClickStrengthHandler)
 public:
  explicit ClickStrengthHandler(KitchenRun& run) : run_(run) {}

  // Loaded on creation, so the tap strength is ready before any start step.
  void Awake() override;
  bool HasUpdate() const override { return false; }
  float GetClickStrength() const { return run_.click_strength; }
  // The stored tap strength plus `damage`, held in the run and stored.
  static void IncrClickStrength(KitchenRun& run, platform::PreferencesStore& prefs, float damage);

 private:
  KitchenRun& run_;
};

class CritChanceHandler final : public platform::Component {
  TK_COMPONENT(CritChanceHandler)
 public:
  explicit CritChanceHandler(KitchenRun& run) : run_(run) {}

  void Start() override;
  bool HasUpdate() const override { return false; }
  float GetCritChance() const { return run_.crit_chance; }
  static void IncrCritChance(KitchenRun& run, platform::PreferencesStore& prefs, float damage);

 private:
  KitchenRun& run_;
};

class CritDamageHandler final : public platform::Component {
  TK_COMPONENT(CritDamageHandler)
 public:
  explicit CritDamageHandler(KitchenRun& run) : run_(run) {}

  void Start() override;
  bool HasUpdate() const override { return false; }
  float GetCritDamage() const { return run_.crit_damage; }
  static void IncrCritDamage(KitchenRun& run, platform::PreferencesStore& prefs, float damage);

 private:
  KitchenRun& run_;
};

class ProdX2ChanceHandler final : public platform::Component {
  TK_COMPONENT(ProdX2ChanceHandler)
 public:
  explicit ProdX2ChanceHandler(KitchenRun& run) : run_(run) {}

  void Start() override;
  bool HasUpdate() const override { return false; }
  // Percent chance that a drop is doubled.
  float GetX2Chance() const { return run_.prod_x2_chance; }
  static void IncrX2Chance(KitchenRun& run, platform::PreferencesStore& prefs, float damage);

 private:
  KitchenRun& run_;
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

}  // namespace game
