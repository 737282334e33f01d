// The ad components on GameManager, and the rewarded video's button on the main screen (right
// column, under the language button and the bonus badge).
#include "game/ads/ads_initializer.h"
#include "game/ads/show_interstitial.h"
#include "game/ads/wath_video.h"
#include "game/scene/scene_context.h"
#include "game/scene/widgets.h"
#include "platform/engine/scene_fields.h"

namespace game {

void BuildAdsArea(SceneContext& ctx) {
  auto& init = ctx.manager->AddComponent<AdsInitializer>();
  init._androidGameId = ctx.options.ad_game_id;
  auto& inter = ctx.manager->AddComponent<ShowInterstitial>();
  inter.is_iphone = ctx.options.is_iphone;
  auto& video = ctx.manager->AddComponent<WathVideo>();
  video.is_iphone = ctx.options.is_iphone;

  // "Watch a video: double drops". Disabled until the video has loaded.
  auto& button = MakeButton(*ctx.main_screen, "VideoX2Button", 406, 124, 120, 48, {}, std::nullopt,
                            std::nullopt, theme::kButtonAlt);
  MakeImage(button.gameObject(), "Icon", 6, 6, 36, 36, "emoji:1F3AC");
  MakeLabel(button.gameObject(), "Text", 44, 0, 72, 48, "×2", 24, theme::kTextLight);
  button.SetInteractable(false);
  video.fields().Set("_showAdButton", button.gameObject());
}

}  // namespace game
