// What a screen reader and the keyboard reach of a small scene: the buttons a tap would reach,
// named by what they draw, the texts nothing covers, in screen order; a press acts as a tap.
#include "platform/input/reachable_widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/game_harness.h"

namespace platform {
namespace {

GameObject& Box(GameObject& parent, const char* name, float x, float y, float w, float h) {
  GameObject& o = parent.AddChild(name);
  o.SetRect(x, y, w, h);
  o.AddComponent<Image>("", Colour::White(), true);
  return o;
}
Button& MakeButton(GameObject& parent, const char* name, float x, float y, const char* caption,
                   int& presses) {
  GameObject& o = Box(parent, name, x, y, 100, 50);
  Button& b = o.AddComponent<Button>();
  b.AddListener([&presses] { ++presses; });
  if (caption) {
    GameObject& label = o.AddChild("Label");
    label.SetRect(0, 0, 100, 50);
    label.AddComponent<Text>(caption);
  }
  return b;
}

class Reachable : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.engine().RegisterScene("Small", [this](Scene& s) {
      GameObject& root = s.root();
      Box(root, "Back", 0, 0, 540, 960);
      GameObject& money = root.AddChild("Money");
      money.SetRect(20, 20, 200, 40);
      money.AddComponent<Text>("25000");
      MakeButton(root, "SettingsButton", 400, 15, nullptr, settings_);  // draws no label
      MakeButton(root, "OrdersButton", 120, 850, "Orders", orders_);
      MakeButton(root, "PantryButton", 10, 850, "Pantry", pantry_).SetInteractable(false);
      // A panel over the lower half covers what lies there: its button, and a text.
      GameObject& hidden_text = root.AddChild("Under");
      hidden_text.SetRect(20, 600, 200, 40);
      hidden_text.AddComponent<Text>("under the panel");
      GameObject& panel = Box(root, "Panel", 0, 500, 540, 300);
      panel.AddComponent<Text>("");  // a text with nothing to say is left out
      MakeButton(panel, "CloseButton", 430, 10, "✕", close_);  // a sign: named by the object
      GameObject& news = panel.AddChild("Banner");
      news.SetRect(20, 200, 300, 40);
      news.AddComponent<Text>("Level 7!");
      // Hidden objects are not there at all.
      MakeButton(root, "GoneButton", 300, 300, "Gone", gone_).gameObject().SetActive(false);
    });
    ASSERT_TRUE(game_.engine().Boot("Small"));
  }
  static testing_support::HarnessOptions NoBoot() {
    testing_support::HarnessOptions o;
    o.boot = false;
    return o;
  }
  testing_support::GameHarness game_{NoBoot()};
  int settings_ = 0, orders_ = 0, pantry_ = 0, close_ = 0, gone_ = 0;
};

TEST_F(Reachable, ListsWhatATapReachesInScreenOrder) {
  auto list = ListReachable(game_.engine(), {"Panel/Banner"});
  std::vector<std::string> seen;
  for (const auto& w : list)
    seen.push_back(std::string(w.kind == ReachableWidget::kButton ? "button " : "text ") + w.label +
                   (w.enabled ? "" : " (disabled)") + (w.news ? " (news)" : ""));
  EXPECT_EQ(seen, (std::vector<std::string>{"text 25000", "button Settings", "button Close",
                                            "text Level 7! (news)", "button Pantry (disabled)",
                                            "button Orders"}));
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[1].path, "SettingsButton");
  EXPECT_FLOAT_EQ(list[1].rect.x, 400);
  EXPECT_FLOAT_EQ(list[1].rect.y, 15);
}

TEST_F(Reachable, APressIsATap) {
  EXPECT_TRUE(PressReachable(game_.engine(), "OrdersButton"));
  EXPECT_EQ(orders_, 1);
  // Disabled: the tap reaches it, its listeners do not run.
  PressReachable(game_.engine(), "PantryButton");
  EXPECT_EQ(pantry_, 0);
  EXPECT_FALSE(PressReachable(game_.engine(), "GoneButton"));
  EXPECT_FALSE(PressReachable(game_.engine(), "NoSuchButton"));
  EXPECT_EQ(gone_, 0);
}

TEST_F(Reachable, TheListAsJson) {
  std::string json = ReachableJson(ListReachable(game_.engine(), {}));
  EXPECT_NE(json.find(R"({"k":"b","p":"OrdersButton","l":"Orders","x":120.0,"y":850.0,"w":100.0,"h":50.0,"e":1,"n":0})"),
            std::string::npos)
      << json;
}

}  // namespace
}  // namespace platform
