// ProductsHandler: the catalog of the 28 products. On creation it fills the registry's product
// lists and loads every product record from its file (or writes the file from the table).
// Every change of a product's pantry count is written back through SaveProdData.
#pragma once

#include <string>
#include <vector>

#include "game/data/product.h"
#include "game/kitchen_state.h"
#include "platform/engine/component.h"

namespace platform { class DataDirectory; }

namespace game {

class StatsSaver;

class ProductsHandler final : public platform::Component {
  TK_COMPONENT(ProductsHandler)
 public:
  explicit ProductsHandler(KitchenState& state) : state_(state) {}

  std::vector<std::string> all_prods_names_ru;
  std::vector<std::string> all_prods_names_en;
  std::string path;  // the file path last used
  StatsSaver* tcoo = nullptr;

  void Awake() override;
  bool HasUpdate() const override { return false; }

  // Writes the record to product_<prod_id>.json, replacing the file.
  static void SaveProdData(platform::DataDirectory& files, const Product& prod_object);
  // Overlays the record's file onto it (fields present in the file win).
  void RewriteProdObjectData(Product& prod_object);

  // The built-in table.
  static const std::vector<std::string>& NamesRu();
  static const std::vector<std::string>& NamesEn();
  static const std::vector<int32_t>& Levels();

 private:
  KitchenState& state_;
};

}  // namespace game
