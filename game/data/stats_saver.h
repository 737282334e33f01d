// StatsSaver: the game's shared registry. Its fields hold the product and dish pictures set up
// in the scene; the catalog lists it once held are the kitchen state's catalogs (filled by
// ProductsHandler and DishesHandler on creation). It creates "Lang" on creation, before any
// catalog reads it, opens the main screen to taps, and (with the developer tools only) wipes the
// store on the D key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform { class PreferencesStore; }

namespace game {

class StatsSaver final : public platform::Component {
  TK_COMPONENT(StatsSaver)
 public:
  // `dev_keys`: the D key wipes every key and reloads the scene (only with --dev).
  explicit StatsSaver(KitchenState& state, bool dev_keys = false)
      : state_(state), dev_keys_(dev_keys) {}

  // Picture names ("emoji:1F95A"), one per product id and one per dish id.
  std::vector<std::string> product_sprites;
  std::vector<std::string> dishes_sprites;

  void Awake() override;
  void Update() override;
  bool HasUpdate() const override { return dev_keys_; }

  // Adds 1 to the float under "AmountOfProd" + prod_num.
  static void SaveProducts(platform::PreferencesStore& prefs, int32_t prod_num);

 private:
  KitchenState& state_;
  bool dev_keys_;
};

}  // namespace game
