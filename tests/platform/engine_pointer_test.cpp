// The engine's pointer routing: what a tap reaches, what covers it, drags and cancelled presses.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"

namespace platform {
namespace {

using engine_fixture::EngineTest;
using engine_fixture::Events;
using engine_fixture::Probe;

// A 200 x 100 button at (100, 100) with an icon on it, and a panel that can cover it.
class PointerTest : public EngineTest {
 protected:
  void SetUp() override {
    Boot([this](Scene& s) {
      GameObject& b = s.root().AddChild("Button");
      b.SetRect(100, 100, 200, 100);
      button_ = &b.AddComponent<Button>();
      button_->AddListener([this] { ++clicks_; });
      GameObject& icon = b.AddChild("Icon");
      icon.SetRect(10, 10, 50, 50);
      icon.AddComponent<Image>();
      GameObject& label = b.AddChild("Label");
      label.SetRect(100, 40, 80, 40);
      label.AddComponent<Text>("Buy");
      GameObject& panel = s.root().AddChild("Panel");
      panel.SetRect(0, 0, 540, 400);
      panel.AddComponent<Image>();
      panel.SetActive(false);
    });
    scene_ = engine_.scene();
  }
  Scene* scene_ = nullptr;
  Button* button_ = nullptr;
  int clicks_ = 0;
};

TEST_F(PointerTest, OpenPanelBlocksWhatLiesUnderIt) {
  EXPECT_TRUE(engine_.TapAt(250, 150));
  EXPECT_EQ(clicks_, 1);
  scene_->Find("Panel")->SetActive(true);
  EXPECT_EQ(engine_.HitTest(250, 150), scene_->Find("Panel"));
  EXPECT_FALSE(engine_.TapAt(250, 150));
  EXPECT_FALSE(engine_.Tap(*scene_->Find("Button")));
  EXPECT_EQ(clicks_, 1);
  scene_->Find("Panel")->SetActive(false);
  EXPECT_TRUE(engine_.Tap(*scene_->Find("Button")));
  EXPECT_EQ(clicks_, 2);
  EXPECT_EQ(engine_.HitTest(50, 50), nullptr);  // nothing there
  EXPECT_FALSE(engine_.TapAt(50, 50));
}

TEST_F(PointerTest, ClickOnAChildReachesTheButton) {
  // A label takes no pointer: a tap on it is a tap on the button under it.
  EXPECT_EQ(engine_.HitTest(250, 160), scene_->Find("Button"));
  EXPECT_TRUE(engine_.Tap(*scene_->Find("Button/Label")));
  EXPECT_EQ(clicks_, 1);
  clicks_ = 0;
  GameObject* icon = scene_->Find("Button/Icon");
  EXPECT_EQ(engine_.HitTest(120, 120), icon);
  engine_.PointerDown(120, 120);
  engine_.PointerUp(121, 121);
  EXPECT_EQ(clicks_, 1);
  EXPECT_TRUE(engine_.Tap(*icon));
  EXPECT_EQ(clicks_, 2);
  // A release outside the button is no click.
  engine_.PointerDown(120, 120);
  engine_.PointerUp(400, 400);
  EXPECT_EQ(clicks_, 2);
  // Pressed elsewhere, released on the button: no click either.
  engine_.PointerDown(10, 10);
  engine_.PointerUp(120, 120);
  EXPECT_EQ(clicks_, 2);
}

TEST_F(PointerTest, DisabledOrHiddenButtonDoesNothing) {
  button_->SetInteractable(false);
  engine_.TapAt(250, 150);
  EXPECT_FALSE(button_->Click());
  EXPECT_EQ(clicks_, 0);
  button_->SetInteractable(true);
  scene_->Find("Button")->SetActive(false);
  EXPECT_FALSE(engine_.TapAt(250, 150));
  EXPECT_FALSE(button_->Click());
  EXPECT_EQ(clicks_, 0);
  scene_->Find("Button")->SetActive(true);
  EXPECT_TRUE(button_->Click());
  EXPECT_EQ(clicks_, 1);
}

TEST_F(EngineTest, ClippingParentHidesChildrenOutsideIt) {
  Scene& s = Boot([](Scene& s) {
    GameObject& view = s.root().AddChild("View");
    view.SetRect(0, 0, 100, 100);
    view.AddComponent<ScrollView>();
    GameObject& inside = view.AddChild("Inside");
    inside.SetRect(10, 10, 20, 20);
    inside.AddComponent<Image>();
    GameObject& outside = view.AddChild("Outside");
    outside.SetRect(10, 150, 20, 20);
    outside.AddComponent<Image>();
  });
  EXPECT_EQ(engine_.HitTest(15, 15), s.Find("View/Inside"));
  EXPECT_EQ(engine_.HitTest(15, 155), nullptr);
}

TEST_F(EngineTest, PointerDragEventsCarryPerEventDeltas) {
  Scene& s = Boot([this](Scene& s) {
    GameObject& area = s.root().AddChild("Area");
    area.SetRect(0, 0, 540, 960);
    area.AddComponent<Image>();
    Probe& p = area.AddComponent<Probe>(events_, "area");
    p.drags = true;
    p.clicks = true;
    GameObject& child = area.AddChild("Child");  // hit, but has no handler: the drag bubbles
    child.SetRect(100, 100, 100, 100);
    child.AddComponent<Image>();
  });
  EXPECT_EQ(engine_.HitTest(150, 150), s.Find("Area/Child"));
  events_.clear();
  engine_.PointerDown(150, 150);
  engine_.PointerMove(153, 150);  // within the threshold: no drag yet
  EXPECT_TRUE(events_.empty());
  engine_.PointerMove(160, 152);
  engine_.PointerMove(165, 152);
  engine_.PointerMove(163, 150);
  engine_.PointerUp(163, 150);
  EXPECT_EQ(events_, (Events{"area.Begin(10,2)", "area.Drag(10,2)", "area.Drag(5,0)",
                             "area.Drag(-2,-2)", "area.End(0,0)"}));  // and no click
  events_.clear();
  engine_.PointerDown(150, 150);
  engine_.PointerMove(152, 151);
  engine_.PointerUp(152, 151);
  EXPECT_EQ(events_, (Events{"area.Click"}));  // a small wobble is still a tap
  events_.clear();
  engine_.Drag(*s.Find("Area/Child"), {3, -2, 7});
  EXPECT_EQ(events_, (Events{"area.Begin(3,0)", "area.Drag(3,0)", "area.Drag(-2,0)",
                             "area.Drag(7,0)", "area.End(7,0)"}));
  events_.clear();
  engine_.Drag(*s.Find("Area"), {});
  EXPECT_TRUE(events_.empty());
}

// A press that is cancelled (a second finger for a pinch, the system taking the pointer) is never
// a click, wherever it ends; a drag under way ends where it last was, and a later release finds
// no press.
TEST_F(EngineTest, ACancelledPressIsNoClickAndEndsItsDrag) {
  Boot([this](Scene& s) {
    GameObject& area = s.root().AddChild("Area");
    area.SetRect(0, 0, 540, 960);
    area.AddComponent<Image>();
    Probe& p = area.AddComponent<Probe>(events_, "area");
    p.drags = true;
    p.clicks = true;
  });
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> moves;  // after the press at (150, 150)
    Events expected;
  };
  const std::vector<Case> cases = {
      {"a press cancelled at once", {}, {}},
      {"a press that wobbled within the threshold", {{153, 150}}, {}},
      {"a drag", {{160, 152}, {165, 152}},
       {"area.Begin(10,2)", "area.Drag(10,2)", "area.Drag(5,0)", "area.End(0,0)"}},
  };
  for (const Case& c : cases) {
    events_.clear();
    engine_.PointerDown(150, 150);
    for (auto [x, y] : c.moves) engine_.PointerMove(x, y);
    engine_.PointerCancel();
    engine_.PointerUp(150, 150);
    engine_.PointerCancel();
    EXPECT_EQ(events_, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace platform
