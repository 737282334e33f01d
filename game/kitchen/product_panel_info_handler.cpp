/*
 * Paints the pantry rows from the shared catalogs: names and pictures at scene start, then names,
 * pictures and amounts in a frame that finds `_prod_panel_opened` set. Rows are matched by index
 * across the catalog lists and the scene's lists, so one position must mean the same product in
 * all of them. Lock state is worked out again for each row from the hat level of the handler found
 * in Start.
 */
#include "game/kitchen/product_panel_info_handler.h"

#include "game/data/keys.h"
#include "game/data/stats_saver.h"
#include "game/kitchen/coocking_level_handler.h"
#include "game/shell/number_notation.h"
#include "platform/engine/scene_fields.h"
#include "platform/prefs/preferences_store.h"
#include "platform/text/number_format.h"
#include "platform/ui/colour.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

namespace {
constexpr platform::Colour kLockedTint = {0.2358491f, 0.2358491f, 0.2358491f, 1};
constexpr const char* kUnknown = "???";
}  // namespace

void ProductPanelInfoHandler::DescribeFields(platform::SceneFields& f) {
  f.List("product_amount_texts", product_amount_texts);
  f.List("product_names_texts", product_names_texts);
  f.List("product_images", product_images);
}

void ProductPanelInfoHandler::Start() {
  clh = GetComponent<CoockingLevelHandler>();
  DrawNamesAndColours();
}

void ProductPanelInfoHandler::Update() {
  if (!state_.redraw._prod_panel_opened) return;
  // A product unlocked since the scene started shows its name and colours at once.
  DrawNamesAndColours();
  DrawAmounts();
  // Cleared only after both passes, so one request costs one redraw and later frames return at the
  // top.
  state_.redraw._prod_panel_opened = false;
}

// `p` is not checked here; callers compare it with the size of `_prod_levels` first. A product of
// level 3 opens at hat level 3, not 2. Without a handler the level counts as 0.
bool ProductPanelInfoHandler::Locked(std::size_t p) const {
  const int32_t level = clh ? clh->hat_lvl : 0;
  return state_.catalogs._prod_levels[p] > level;
}

void ProductPanelInfoHandler::DrawNamesAndColours() {
  const auto& prods = state_.catalogs._all_prods;
  for (std::size_t p = 0; p < prods.size(); ++p) {
    // A scene or a registry list shorter than the products ends the pass there.
    if (p >= state_.catalogs._prod_levels.size() || p >= product_names_texts.size() ||
        p >= product_images.size())
      break;
    if (Locked(p)) {
      product_names_texts[p]->SetText(kUnknown);
      product_images[p]->SetColour(kLockedTint);
    } else {
      // Checked only on this branch because a locked row never reads its name.
      if (p >= state_.catalogs.prods_names.size()) break;
      product_names_texts[p]->SetText(state_.catalogs.prods_names[p]);
      product_images[p]->SetColour(platform::Colour::White());
    }
  }
}

void ProductPanelInfoHandler::DrawAmounts() {
  const auto& prods = state_.catalogs._all_prods;
  const NumberStyle notation = ReadNumberStyle(prefs());
  for (std::size_t p = 0; p < prods.size(); ++p) {
    const bool en = prefs().GetString(kLang) == "en";
    NumberText amount(notation);
    amount.General(prods[p].prod_count).Words(en ? "pcs" : "шт.");
    // Overwritten for each product, so after the loop it holds the text of the last one visited,
    // locked or not.
    prod_amount_text = amount.text();
    if (p >= state_.catalogs._prod_levels.size() || p >= product_amount_texts.size()) break;
    if (Locked(p)) {
      NumberText(notation).Words(kUnknown).ApplyTo(product_amount_texts[p]);
    } else {
      amount.ApplyTo(product_amount_texts[p]);
    }
  }
}

}  // namespace game
