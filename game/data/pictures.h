// Pictures of the products and dishes: one colour emoji each, as "emoji:<hex code point>", in id
// order. The scene hands them to StatsSaver (product_sprites, dishes_sprites); the desktop
// backend draws them from the colour emoji font.
#pragma once

#include <string>
#include <vector>

namespace game {

// Coin shown next to the money balance.
inline constexpr const char* kCoinPicture = "emoji:1FA99";

const std::vector<std::string>& ProductPictures();  // 28 entries, by product id
const std::vector<std::string>& DishPictures();     // 47 entries, by dish id

}  // namespace game
