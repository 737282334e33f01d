#include "game/data/dishes_handler.h"
#include "game/data/pictures.h"
#include "game/data/products_handler.h"
#include "game/data/stats_saver.h"
#include "game/scene/scene_context.h"

namespace game {

// The registry first (it creates "Lang"), then the two catalogs that read it.
void BuildDataArea(SceneContext& ctx) {
  auto& registry = ctx.manager->AddComponent<StatsSaver>(ctx.state, ctx.options.dev_tools);
  registry.product_sprites = ProductPictures();
  registry.dishes_sprites = DishPictures();
  ctx.manager->AddComponent<ProductsHandler>(ctx.state);
  ctx.manager->AddComponent<DishesHandler>(ctx.state);
}

}  // namespace game
