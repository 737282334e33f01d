// Small builders for the SampleScene's widgets, so every area lays out its part the same way.
// Coordinates are canvas units (540 x 960, y down), relative to the parent's top-left corner.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/colour.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace game {

// The name of each panel, shared by its bottom-bar button and its heading: the rules' own words
// for what the panel holds (the helpers, the bankruptcy), so one thing has one name.
struct PanelName {
  const char* ru;
  const char* en;
};
namespace names {
inline constexpr PanelName kOrders{"Заказы", "Orders"};
inline constexpr PanelName kRecipes{"Рецепты", "Recipes"};
inline constexpr PanelName kPantry{"Кладовая", "Pantry"};
inline constexpr PanelName kTools{"Утварь", "Tools"};
inline constexpr PanelName kHelpers{"Помощники", "Helpers"};
inline constexpr PanelName kBankruptcy{"Банкротство", "Bankruptcy"};
}  // namespace names

namespace theme {
inline constexpr platform::Colour kBackground = platform::Colour::Rgb(250, 236, 214);
inline constexpr platform::Colour kPanel = platform::Colour::Rgb(255, 248, 235);
inline constexpr platform::Colour kPanelDark = platform::Colour::Rgb(120, 72, 40);
inline constexpr platform::Colour kRow = platform::Colour::Rgb(245, 225, 195);
inline constexpr platform::Colour kButton = platform::Colour::Rgb(230, 120, 50);
inline constexpr platform::Colour kButtonAlt = platform::Colour::Rgb(80, 150, 90);
inline constexpr platform::Colour kText = platform::Colour::Rgb(60, 40, 25);
inline constexpr platform::Colour kTextLight = platform::Colour::Rgb(255, 255, 255);
inline constexpr platform::Colour kDimmedText = {1, 1, 1, 0.45f};  // a price the money cannot pay
inline constexpr platform::Colour kGain = platform::Colour::Rgb(40, 120, 55);  // what a purchase adds
inline constexpr platform::Colour kBest = platform::Colour::Rgb(190, 95, 0);  // the dish that pays most
// A button of kButtonAlt whose press would do nothing now (an unfilled order, a price not covered).
inline constexpr platform::Colour kButtonAltDimmed = platform::Colour::Rgb(80, 150, 90, 0.4f);
inline constexpr platform::Colour kBlur = {0.1f, 0.08f, 0.05f, 0.6f};
inline constexpr platform::Colour kLock = {0.15f, 0.12f, 0.1f, 0.75f};
inline constexpr platform::Colour kSliderTrack = platform::Colour::Rgb(120, 72, 40, 0.30f);
}  // namespace theme

// A plain coloured rectangle that takes the pointer (so it blocks what lies under it).
platform::GameObject& MakePanel(platform::GameObject& parent, std::string name, float x, float y,
                                float w, float h, platform::Colour colour);
// A full-screen main panel, hidden at first.
platform::GameObject& MakeScreenPanel(platform::GameObject& parent, std::string name);
// The close button at the top right of a panel, one style for every panel. By default it closes
// every main panel (SetPanel -1) rather than only its own, so taps on the product count again.
platform::Button& MakeCloseButton(platform::GameObject& panel,
                                  std::string operation = "PanelsController.SetPanel", int arg = -1);
// A panel's heading at its top left: its picture and its name in the player's language, the
// same words as its button in the bottom bar.
platform::Text& MakePanelTitle(platform::GameObject& panel, const char* picture, const char* ru,
                               const char* en);
// An upgrade panel (over the blurred backdrop), hidden at first.
platform::GameObject& MakeUpgradePanel(platform::GameObject& parent, std::string name);
// A label; passive for the pointer.
platform::Text& MakeLabel(platform::GameObject& parent, std::string name, float x, float y,
                          float w, float h, std::string text = {}, float size = 22,
                          platform::Colour colour = theme::kText,
                          platform::TextAlign align = platform::TextAlign::Center);
// A picture (emoji id or empty), optionally not taking the pointer.
platform::Image& MakeImage(platform::GameObject& parent, std::string name, float x, float y,
                           float w, float h, std::string picture = {},
                           platform::Colour colour = platform::Colour::White(), bool raycast = false);
// A button with a background and a centred caption (child "Text"); bound to an operation when
// `operation` is given.
platform::Button& MakeButton(platform::GameObject& parent, std::string name, float x, float y,
                             float w, float h, std::string caption = {},
                             std::optional<std::string> operation = std::nullopt,
                             std::optional<int> arg = std::nullopt,
                             platform::Colour colour = theme::kButton);
platform::Slider& MakeSlider(platform::GameObject& parent, std::string name, float x, float y,
                             float w, float h);
platform::InputField& MakeInputField(platform::GameObject& parent, std::string name, float x,
                                     float y, float w, float h, std::string placeholder = {});
// A vertical scrolling list: returns the content object to which rows are added.
platform::GameObject& MakeScrollList(platform::GameObject& parent, std::string name, float x,
                                     float y, float w, float h);

}  // namespace game
