// The pantry (names, amounts and colours by the hat level, redrawn once per opening) and the
// menu strip of the cooking panel.
#include <gtest/gtest.h>

#include "game/data/keys.h"
#include "game/data/pictures.h"
#include "game/kitchen/coocking_level_handler.h"
#include "game/kitchen/menu_panel_handler.h"
#include "game/kitchen/product_panel_info_handler.h"
#include "kitchen_helpers.h"
#include "platform/ui/text.h"

namespace {

using game::StatsSaver;
using testing_support::GameHarness;
using namespace kitchen_test;

// The tint expected on a product the hat level has not unlocked yet; unlocked ones are plain
// white.
constexpr platform::Colour kDark = {0.2358491f, 0.2358491f, 0.2358491f, 1};

std::string Name(GameHarness& game, std::size_t p) {
  return game.FieldText("ProductPanelInfoHandler", "product_names_texts", p);
}
std::string Amount(GameHarness& game, std::size_t p) {
  return game.FieldText("ProductPanelInfoHandler", "product_amount_texts", p);
}
platform::Colour Tint(GameHarness& game, std::size_t p) {
  return game.Field("ProductPanelInfoHandler", "product_images", p)
      .GetComponent<platform::Image>()
      ->colour();
}
// What the panel navigation does when it opens the pantry.
void OpenPantry(GameHarness& game) {
  // Raises the redraw flag by hand and runs one frame for the handler to see it. SetPanel is not
  // called, so the panel itself stays hidden and the tap gate is untouched.
  game.state().redraw._prod_panel_opened = true;
  game.Frames(1);
}

TEST(Pantry, StartDrawsNamesAndColoursByLevel) {
  GameHarness game;
  ASSERT_EQ(game.Get<game::ProductPanelInfoHandler>().product_names_texts.size(), 28u);
  EXPECT_EQ(Name(game, 0), "Яйцо");
  EXPECT_EQ(Name(game, 1), "Свинина");
  EXPECT_EQ(Tint(game, 0), platform::Colour::White());
  // At hat level 0 only products 0 and 1 are unlocked, so the locked range starts at 2.
  for (std::size_t p = 2; p < 28; ++p) {
    EXPECT_EQ(Name(game, p), "???") << p;
    EXPECT_EQ(Tint(game, p), kDark) << p;
  }
  // Product 5 is locked here and still has its own picture: only the name and the tint mark it as
  // locked.
  EXPECT_EQ(game.Field("ProductPanelInfoHandler", "product_images", 5)
                .GetComponent<platform::Image>()
                ->picture(),
            game::ProductPictures()[5]);
}

TEST(Pantry, AmountsAtOpeningInBothLanguages) {
  for (auto [lang, eggs] : {std::pair{"en", "12pcs"}, std::pair{"ru", "12шт."}}) {
    GameHarness game(SavedHatLevel(1, lang));
    // Granted after the start, so the amounts can only come from the redraw at opening.
    GrantProduct(game, 0, 12);
    GrantProduct(game, 3, 2.5);
    OpenPantry(game);
    EXPECT_FALSE(game.state().redraw._prod_panel_opened);
    EXPECT_EQ(Amount(game, 0), eggs) << lang;
    EXPECT_EQ(Amount(game, 3), std::string("2.5") + (std::string(lang) == "en" ? "pcs" : "шт."));
    // Level 1 unlocks products up to 5. Products 2, 4 and 5 were granted nothing, yet they must
    // not show the locked text.
    for (std::size_t p = 2; p <= 5; ++p) EXPECT_NE(Amount(game, p), "???") << p;
    for (std::size_t p = 6; p < 28; ++p) EXPECT_EQ(Amount(game, p), "???") << p;
  }
}

TEST(Pantry, RedrawsOncePerOpening) {
  GameHarness game;
  GrantProduct(game, 0, 12);
  OpenPantry(game);
  EXPECT_EQ(Amount(game, 0), "12шт.");
  // The grant sets the count instead of adding to it: after 12 and then 13 the label reads 13, not
  // 25.
  GrantProduct(game, 0, 13);  // a drop while the pantry stays open
  game.Frames(5);
  EXPECT_EQ(Amount(game, 0), "12шт.");
  OpenPantry(game);
  EXPECT_EQ(Amount(game, 0), "13шт.");
}

TEST(Pantry, AProductUnlockedDuringPlayShowsItsNameAtTheNextOpening) {
  GameHarness game;
  GrantProduct(game, 3, 4);
  game.Get<game::CoockingLevelHandler>().IncrExp(10);  // level 1 unlocks products 2 to 5
  OpenPantry(game);
  EXPECT_EQ(Name(game, 3), "Мука");
  EXPECT_EQ(Tint(game, 3), platform::Colour::White());
  EXPECT_EQ(Amount(game, 3), "4шт.");
  EXPECT_EQ(Name(game, 6), "???");
}

TEST(Pantry, AShortSceneListEndsThePassAndStillClearsTheFlag) {
  GameHarness game;
  auto& pantry = game.Get<game::ProductPanelInfoHandler>();
  GrantProduct(game, 0, 1);
  GrantProduct(game, 1, 2);
  // Leaves one label for two unlocked products, so the pass runs out of labels at index 1.
  pantry.product_amount_texts.resize(1);
  OpenPantry(game);
  EXPECT_FALSE(game.state().redraw._prod_panel_opened);
  EXPECT_EQ(Amount(game, 0), "1шт.");
}

TEST(Menu, EveryEntryGetsItsDishPicture) {
  GameHarness game;
  const auto& pictures = game::DishPictures();
  ASSERT_EQ(game.state().catalogs._all_dishes.size(), 47u);
  for (std::size_t i = 0; i < 47; ++i) {
    // Scene names count from 1 and pictures from 0: index 0 is MenuDish1 and index 46 is
    // MenuDish47.
    auto* entry = game.TryObject("CoockingPanel/CoockingMenu/MenuDish" + std::to_string(i + 1));
    ASSERT_NE(entry, nullptr) << i;
    EXPECT_EQ(entry->GetComponent<platform::Image>()->picture(), pictures[i]) << i;
  }
  EXPECT_EQ(game.TryObject("CoockingPanel/CoockingMenu/MenuDish48"), nullptr);
  // The handler's path stays on the last entry it filled.
  EXPECT_EQ(game.Get<game::MenuPanelHandler>().image_addr, "CoockingPanel/CoockingMenu/MenuDish47");
}

}  // namespace
