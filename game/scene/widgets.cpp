/*
 * Small factories that the area builders use to put widgets into the scene tree. Each adds a named
 * child, gives it a rectangle relative to its parent and attaches the components, then returns the
 * part the caller is likely to adjust or bind. The larger ones are composed from the smaller, so a
 * change to MakePanel, MakeLabel or MakeButton reaches the panels, titles and close buttons too.
 */
#include "game/scene/widgets.h"

#include "game/shell/localized_label.h"

namespace game {

using platform::GameObject;

GameObject& MakePanel(GameObject& parent, std::string name, float x, float y, float w, float h,
                      platform::Colour colour) {
  GameObject& o = parent.AddChild(std::move(name));
  o.SetRect(x, y, w, h);
  o.AddComponent<platform::Image>("", colour, true);
  return o;
}

GameObject& MakeScreenPanel(GameObject& parent, std::string name) {
  GameObject& o = MakePanel(parent, std::move(name), 0, 0, platform::kCanvasWidth,
                            platform::kCanvasHeight, theme::kPanel);
  // Children can still be added while the panel is inactive, which is how the areas fill it after
  // this returns.
  o.SetActive(false);
  return o;
}

platform::Button& MakeCloseButton(GameObject& panel, std::string operation, int arg) {
  constexpr float kSize = 52, kMargin = 10;
  std::optional<std::string> bound;
  // An empty operation becomes nullopt, so MakeButton skips Bind, arg goes unused and the caller
  // has to attach its own listener.
  if (!operation.empty()) bound = std::move(operation);
  // Placed from the panel's width, so the panel needs its rectangle first: 540 wide gives x = 478,
  // a 500 wide upgrade panel gives 438. The caption is left empty because the mark below is added
  // as "Text" in a larger size.
  auto& b = MakeButton(panel, "CloseButton", panel.rect().w - kSize - kMargin, kMargin, kSize,
                       kSize, {}, std::move(bound), arg, theme::kPanelDark);
  // A radius of half the side turns the square into a circle.
  b.gameObject().GetComponent<platform::Image>()->corner_radius = kSize / 2;
  auto& mark = MakeLabel(b.gameObject(), "Text", 0, 0, kSize, kSize, "✕", 28, theme::kTextLight);
  mark.bold = true;
  return b;
}

platform::Text& MakePanelTitle(GameObject& panel, const char* picture, const char* ru,
                               const char* en) {
  MakeImage(panel, "Title", 20, 14, 60, 60, picture);
  // The 84 keeps the name clear of the close button: on a 540 wide panel it is 364 wide and ends
  // at 456, while the button starts at 478.
  auto& name = MakeLabel(panel, "TitleText", 92, 14, panel.rect().w - 92 - 84, 60, ru, 30,
                         theme::kText, platform::TextAlign::Left);
  name.bold = true;
  name.gameObject().AddComponent<LocalizedLabel>(ru, en);
  return name;
}

GameObject& MakeUpgradePanel(GameObject& parent, std::string name) {
  // Comes to 500 by 760 on the 540 by 960 canvas, leaving 20 at each side, 120 above and 80 below.
  GameObject& o = MakePanel(parent, std::move(name), 20, 120, platform::kCanvasWidth - 40,
                            platform::kCanvasHeight - 200, theme::kPanel);
  o.GetComponent<platform::Image>()->corner_radius = 16;
  o.SetActive(false);
  return o;
}

platform::Text& MakeLabel(GameObject& parent, std::string name, float x, float y, float w, float h,
                          std::string text, float size, platform::Colour colour,
                          platform::TextAlign align) {
  GameObject& o = parent.AddChild(std::move(name));
  o.SetRect(x, y, w, h);
  auto& t = o.AddComponent<platform::Text>(std::move(text), size, colour);
  t.align = align;
  return t;
}

platform::Image& MakeImage(GameObject& parent, std::string name, float x, float y, float w,
                           float h, std::string picture, platform::Colour colour, bool raycast) {
  GameObject& o = parent.AddChild(std::move(name));
  o.SetRect(x, y, w, h);
  return o.AddComponent<platform::Image>(std::move(picture), colour, raycast);
}

platform::Button& MakeButton(GameObject& parent, std::string name, float x, float y, float w,
                             float h, std::string caption, std::optional<std::string> operation,
                             std::optional<int> arg, platform::Colour colour) {
  GameObject& o = parent.AddChild(std::move(name));
  o.SetRect(x, y, w, h);
  // The background takes the pointer over the full rectangle, since the caption on top is passive.
  auto& bg = o.AddComponent<platform::Image>("", colour, true);
  bg.corner_radius = 10;
  auto& b = o.AddComponent<platform::Button>();
  // No caption means no "Text" child. Callers that look up "Text" to fill it later pass a single
  // space instead, as the settings rows do.
  if (!caption.empty())
    MakeLabel(o, "Text", 0, 0, w, h, std::move(caption), 22, theme::kTextLight);
  // An arg without an operation is ignored; such a button does nothing until a listener is added,
  // as with DevToggle.
  if (operation) b.Bind(*operation, arg);
  return b;
}

platform::Slider& MakeSlider(GameObject& parent, std::string name, float x, float y, float w,
                             float h) {
  GameObject& o = parent.AddChild(std::move(name));
  o.SetRect(x, y, w, h);
  return o.AddComponent<platform::Slider>();
}

platform::InputField& MakeInputField(GameObject& parent, std::string name, float x, float y,
                                     float w, float h, std::string placeholder) {
  GameObject& o = parent.AddChild(std::move(name));
  o.SetRect(x, y, w, h);
  o.AddComponent<platform::Image>("", platform::Colour::White(), true);
  auto& f = o.AddComponent<platform::InputField>();
  f.placeholder = std::move(placeholder);
  return f;
}

GameObject& MakeScrollList(GameObject& parent, std::string name, float x, float y, float w,
                           float h) {
  GameObject& view = parent.AddChild(std::move(name));
  view.SetRect(x, y, w, h);
  GameObject& content = view.AddChild("Content");
  content.SetRect(0, 0, w, h);
  // The view keeps a pointer to the content, which therefore has to exist first. The content
  // starts at the view's own size, and rows belong under it, not under the view.
  view.AddComponent<platform::ScrollView>(&content);
  return content;
}

}  // namespace game
