// StatsSaver: the game's shared registry. Its statics hold the catalog lists (filled by
// ProductsHandler and DishesHandler on creation) and the two screen flags; its instance fields
// hold the product and dish pictures set up in the scene. It creates "Lang" on creation, before
// any catalog reads it, and (with the developer tools only) wipes the store on the D key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/data/dish.h"
#include "game/data/product.h"
#include "platform/engine/component.h"

namespace platform { class PreferencesStore; }

namespace game {

class StatsSaver final : public platform::Component {
  TK_COMPONENT(StatsSaver)
 public:
  // `dev_keys`: the D key wipes every key and reloads the scene (only with --dev).
  explicit StatsSaver(bool dev_keys = false) : dev_keys_(dev_keys) {}

  static inline std::vector<Product> _all_prods;
  static inline std::vector<Dish> _all_dishes;
  static inline std::vector<int32_t> _prod_levels;
  static inline std::vector<std::string> prods_names;
  static inline std::vector<std::string> dishes_names;
  // True while the main screen is uncovered; a tap on the product does nothing while false.
  static inline bool _click_works = false;
  // One-shot request: the pantry refreshes its labels on its next frame.
  static inline bool _prod_panel_opened = false;

  // Picture names ("emoji:1F95A"), one per product id and one per dish id.
  std::vector<std::string> product_sprites;
  std::vector<std::string> dishes_sprites;

  void Awake() override;
  void Update() override;
  bool HasUpdate() const override { return dev_keys_; }

  // Adds 1 to the float under "AmountOfProd" + prod_num.
  static void SaveProducts(platform::PreferencesStore& prefs, int32_t prod_num);

  // Back to the values of a new process.
  static void ResetStatics();

 private:
  bool dev_keys_;
};

}  // namespace game
