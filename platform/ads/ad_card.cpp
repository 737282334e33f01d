/*
 * Keeps one ad card per scene on the top layer and reuses it. The first Show builds the objects;
 * later ones find them by name, store the new click callback, copy the given AdOverlay into the
 * widgets and switch the card on. Hide only switches it off. A click changes nothing here by
 * itself: it goes to the callback, and the card changes with the next Show or Hide.
 */
#include "platform/ads/ad_card.h"

#include <cmath>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace platform {

namespace {

constexpr std::string_view kCardName = "AdCard";
constexpr Colour kInk = Colour::Rgb(60, 40, 25);
constexpr Colour kBackdrop{0.05f, 0.04f, 0.03f, 0.85f};
constexpr Colour kPaper = Colour::Rgb(255, 248, 235);
constexpr Colour kBadge = Colour::Rgb(250, 200, 60);
constexpr Colour kBrown = Colour::Rgb(120, 72, 40);
constexpr Colour kRewardedDial = Colour::Rgb(80, 150, 90);
constexpr Colour kInterstitialDial = Colour::Rgb(230, 120, 50);
constexpr Rect kPanel{40, 180, 460, 680};

GameObject& Part(GameObject& parent, std::string name, Rect r, Colour fill, float radius) {
  GameObject& o = parent.AddChild(std::move(name));
  o.SetRect(r.x, r.y, r.w, r.h);
  Image& image = o.AddComponent<Image>("", fill, true);
  image.corner_radius = radius;
  // Made while the scene runs, after its Awake: the pointer target is set here.
  o.raycast_target = true;
  return o;
}

GameObject& Box(GameObject& parent, std::string name, Rect r) {
  GameObject& o = parent.AddChild(std::move(name));
  o.SetRect(r.x, r.y, r.w, r.h);
  return o;
}

Text& Words(GameObject& o, float size, bool bold, Colour colour) {
  Text& text = o.AddComponent<Text>("", size, colour);
  text.bold = bold;
  return text;
}

// Asks top_layer_if_made() first, so Hide and Shown end with nullptr on a scene that has no top
// layer yet. A hidden card must be found too, or Show would build a second one.
GameObject* CardObject(Scene& scene) {
  const GameObject* top = scene.top_layer_if_made();
  return top ? scene.top_layer().Find(kCardName) : nullptr;
}

// The child names have to match those in Refresh, which dereferences each Find result unchecked.
// Texts start empty, apart from the close mark, until Refresh fills them.
AdCard& Build(Scene& scene) {
  GameObject& card = Part(scene.top_layer(), std::string(kCardName),
                          {0, 0, kCanvasWidth, kCanvasHeight}, kBackdrop, 0);
  card.rect().follow_bottom = 1;  // the backdrop covers a tall screen whole
  GameObject& panel = Part(card, "Panel", kPanel, kPaper, 22);
  panel.rect().follow_top = panel.rect().follow_bottom = 0.5f;  // the card stays centred
  GameObject& badge = Part(panel, "Badge", {20, 20, 100, 30}, kBadge, 8);
  Words(badge, 18, true, kInk);
  Words(Box(panel, "Title", {30, 70, kPanel.w - 60, 60}), 34, true, kInk);
  Words(Box(panel, "Caption", {30, 150, kPanel.w - 60, 140}), 24, false, kInk);
  // x counts from the panel's left edge: 540 / 2 - 50 - 40 = 180, which leaves (460 - 100) / 2 =
  // 180 on either side.
  GameObject& dial = Part(panel, "Dial", {kCanvasWidth / 2 - 50 - kPanel.x, 330, 100, 100},
                          kRewardedDial, 50);
  Words(dial, 44, true, Colour::White());
  GameObject& close = Part(panel, "Close", {kPanel.w - 64, 20, 44, 44}, kBrown, 22);
  Words(close, 30, true, Colour::White()).SetText("×");
  // A child of the card and not of the panel, because the overlay gives the button's place in
  // canvas units. Its rectangle stays empty until Refresh.
  GameObject& skip = Part(card, "Skip", {}, kBrown, 12);
  skip.rect().follow_top = skip.rect().follow_bottom = 0.5f;  // with the card
  Words(skip, 24, true, Colour::White());
  AdCard& ad = card.AddComponent<AdCard>();
  skip.AddComponent<Button>().AddListener([&ad] { ad.Skip(); });
  return ad;
}

void SetText(GameObject& o, const std::string& text) { o.GetComponent<Text>()->SetText(text); }

}  // namespace

AdCard& AdCard::Show(Scene& scene, const AdOverlay& card, Clicked clicked) {
  GameObject* o = CardObject(scene);
  AdCard& ad = o ? *o->GetComponent<AdCard>() : Build(scene);
  ad.clicked_ = std::move(clicked);
  // Filled before it is switched on, so that a reused card does not come up with the previous ad's
  // words.
  ad.Refresh(card);
  ad.gameObject().SetActive(true);
  return ad;
}

void AdCard::Hide(Scene& scene) {
  if (GameObject* o = CardObject(scene)) o->SetActive(false);
}

AdCard* AdCard::Shown(Scene& scene) {
  GameObject* o = CardObject(scene);
  return o && o->activeInHierarchy() ? o->GetComponent<AdCard>() : nullptr;
}

void AdCard::Refresh(const AdOverlay& card) {
  card_ = card;
  GameObject& o = gameObject();
  GameObject& panel = *o.Find("Panel");
  SetText(*panel.Find("Badge"), card.badge);
  SetText(*panel.Find("Title"), card.title);
  SetText(*panel.Find("Caption"), card.caption);
  GameObject& dial = *panel.Find("Dial");
  dial.SetActive(card.seconds_left > 0);
  dial.GetComponent<Image>()->SetColour(card.rewarded ? kRewardedDial : kInterstitialDial);
  // Rounded up: 4.2 seconds read "5" and 0.3 still reads "1". At 0 the dial is hidden, so its old
  // text does not matter.
  if (card.seconds_left > 0)
    SetText(dial, std::to_string(static_cast<int>(std::ceil(card.seconds_left))));
  panel.Find("Close")->SetActive(!card.rewarded);
  GameObject& skip = *o.Find("Skip");
  const Rect& at = card.skip_button;
  // An empty rectangle, as an interstitial has, hides the button.
  skip.SetActive(at.w > 0 && at.h > 0);
  if (skip.rect().x != at.x || skip.rect().y != at.y || skip.rect().w != at.w ||
      skip.rect().h != at.h)
    skip.SetRect(at.x, at.y, at.w, at.h);
  SetText(skip, card.skip_caption);
}

void AdCard::OnPointerClick() {
  if (clicked_) clicked_(false);
}

void AdCard::Skip() {
  if (clicked_) clicked_(true);
}

}  // namespace platform
