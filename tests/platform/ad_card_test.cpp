// The offline ad stand-in's card as part of the scene: on its top layer, over everything the game
// has or adds, hit first, following a reload, and redrawn when what it shows changes.
#include "platform/ads/ad_card.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/local_ad_service.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/input/player_input.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/random/random.h"
#include "platform/storage/data_directory.h"
#include "platform/time/clock.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "support/game_harness.h"

namespace platform {
namespace {

// Turns each callback into one line of text, so a test can check what happened and to which unit,
// for example "complete inter Skipped". The error code and message of a failure are dropped.
struct Shows : AdShowListener {
  std::vector<std::string> events;
  void OnShowFailure(const std::string& u, AdShowError, const std::string&) override {
    events.push_back("failed " + u);
  }
  void OnShowStart(const std::string& u) override { events.push_back("start " + u); }
  void OnShowClick(const std::string& u) override { events.push_back("click " + u); }
  void OnShowComplete(const std::string& u, AdCompletion c) override {
    events.push_back("complete " + u + " " + ToString(c));
  }
};

// A scene that is one big button under whatever the card covers.
class AdCardTest : public ::testing::Test {
 protected:
  // The engine receives plain pointers to the other members, which the fixture keeps alive for the
  // whole test.
  AdCardTest()
      : log_(LogLevel::Off),
        files_(temp_.path(), log_),
        prefs_(SqlitePreferencesStore::Open(temp_.path() / "prefs.sqlite3", log_)),
        engine_(Services{prefs_.get(), &files_, &clock_, &random_, &log_, &ads_}) {
    // The builder runs again when a test boots "S" a second time, so it takes everything from the
    // scene it is given.
    engine_.RegisterScene("S", [this](Scene& s) {
      GameObject& under = s.root().AddChild("Under");
      under.SetRect(0, 0, kCanvasWidth, kCanvasHeight);
      under.AddComponent<Image>();
      // Counts the taps that get past the card. A test that expects the card to block them wants
      // this to stay at 0.
      under.AddComponent<Button>().AddListener([this] { ++under_clicks_; });
    });
    // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_TRUE(engine_.Boot("S"));
    ads_.Initialize("1234567", false, nullptr);
    ads_.Load("inter", nullptr);
    ads_.Load("Rewarded_Android", nullptr);
    // One second of game time, 60 frames of 1/60 s, passes after the loads before a test shows an
    // ad.
    Frames(60);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.RunFrame(1.0f / 60);
  }
  // Asks the engine each time because Boot replaces the scene. A reference kept from before a Boot
  // must not be used after it.
  Scene& scene() { return *engine_.scene(); }
  // Climbs from the object to the root, since a hit may land on a child deep inside the card. A
  // null object, meaning nothing was hit, gives false, and so does a scene whose top layer was not
  // made.
  bool InTopLayer(const GameObject* o) {
    for (; o; o = o->parent())
      if (o == scene().top_layer_if_made()) return true;
    return false;
  }

  // The order of these members matters: they are built from the top down and destroyed in reverse,
  // so what engine_ points to exists before it and outlives it.
  testing_support::TempDir temp_;
  DebugLog log_;
  DataDirectory files_;
  std::unique_ptr<SqlitePreferencesStore> prefs_;
  FakeClock clock_;
  Random random_;
  LocalAdService ads_;
  Engine engine_;
  Shows shows_;
  int under_clicks_ = 0;
};

TEST_F(AdCardTest, TheCardCoversTheGameAndTakesTheFinger) {
  struct Case {
    const char* unit;
    float x, y;               // where the finger lands on the card
    bool closes;
    const char* completion;   // what the show reports when it closes
  };
  // The same two points are tried on both units: a rewarded ad closes only on Skip, the other
  // wherever it is touched. An empty completion is never compared, as that row leaves the card up.
  const Case cases[] = {
      {"Rewarded_Android", 20, 20, false, ""},                       // beside Skip: nothing
      {"Rewarded_Android", 270, 792, true, "Skipped"},                // on Skip
      {"inter", 20, 20, true, "Skipped"},                            // anywhere closes it
      {"inter", 270, 792, true, "Skipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    shows_.events.clear();
    // The cases share one engine, so each must start with the card of the previous one gone.
    ASSERT_EQ(AdCard::Shown(scene()), nullptr);
    ads_.Show(c.unit, &shows_);
    ASSERT_NE(AdCard::Shown(scene()), nullptr) << "up at once";
    EXPECT_EQ(AdCard::Shown(scene())->card().unit, c.unit);
    EXPECT_TRUE(InTopLayer(engine_.HitTest(c.x, c.y))) << "the card is hit, not the game";
    engine_.TapAt(c.x, c.y);
    Frames(1);
    // The counter is not reset between cases, so 0 here covers every tap so far.
    EXPECT_EQ(under_clicks_, 0) << "nothing reaches the game under the card";
    EXPECT_EQ(AdCard::Shown(scene()) == nullptr, c.closes);
    if (c.closes)
      EXPECT_EQ(shows_.events.back(), std::string("complete ") + c.unit + " " + c.completion);
    else
      AdCard::Shown(scene())->Skip();
    // The rewarded card that ignored the tap was closed by a direct Skip, so both branches reach
    // this frame with the card on its way out and the next case can show its own.
    Frames(1);
  }
  EXPECT_TRUE(engine_.TapAt(20, 20));
  // Exactly 1: this tap is counted and none of the earlier ones were.
  EXPECT_EQ(under_clicks_, 1) << "with the card down the game takes the finger again";
  EXPECT_FALSE(InTopLayer(engine_.HitTest(20, 20)));
}

TEST_F(AdCardTest, TheCardStaysOverWhatTheGameAddsAndFollowsAReload) {
  ads_.Show("Rewarded_Android", &shows_);
  GameObject& root = scene().root();
  GameObject& late = root.AddChild("Late");
  late.SetRect(0, 0, kCanvasWidth, kCanvasHeight);
  late.AddComponent<Image>().Awake();
  // Tries to put the button above the card. The children begin as Under, TopLayer; adding Late
  // gives Under, Late, TopLayer; this call gives Late, Under, TopLayer, so the layer is still
  // last.
  scene().Find("Under")->SetAsLastSibling();
  ASSERT_EQ(root.children().back().get(), scene().top_layer_if_made());
  EXPECT_EQ(root.children().front()->name(), "Late");
  EXPECT_TRUE(InTopLayer(engine_.HitTest(20, 20)));
  // From here root and late belong to the replaced scene and must not be used.
  ASSERT_TRUE(engine_.Boot("S"));  // a new scene while the card is up
  ASSERT_NE(AdCard::Shown(scene()), nullptr);
  EXPECT_TRUE(InTopLayer(engine_.HitTest(20, 20)));
  EXPECT_EQ(scene().Find("TopLayer/AdCard/Panel/Title")->name(), "Title") << "scripts reach it by path";
}

TEST_F(AdCardTest, TheSceneChangesWhenTheCountdownDoesNotEveryFrame) {
  ads_.Show("Rewarded_Android", &shows_);  // five seconds
  // Takes in the changes made by putting the card up, so the loop counts only those of the
  // countdown.
  Frames(1);
  uint64_t version = scene().visual_version();
  int changes = 0;
  // With the frame above this makes 120 frames of 1/60 s, so the countdown steps at about one and
  // two seconds.
  for (int i = 0; i < 119; ++i) {  // about two seconds: 5 → 4 → 3
    Frames(1);
    if (scene().visual_version() != version) ++changes;
    // Moved along each time, so a frame counts only if it differs from the one before. Against a
    // fixed version, every frame after the first step would count.
    version = scene().visual_version();
  }
  EXPECT_EQ(changes, 2);
}

TEST_F(AdCardTest, ThePlayersPointerAndWheelReachTheCardNotWhatItCovers) {
  // Filled in by the builder during Boot, and usable as long as the "List" scene is the current
  // one.
  ScrollView* view = nullptr;
  engine_.RegisterScene("List", [&view](Scene& s) {
    GameObject& list = s.root().AddChild("List");
    list.SetRect(0, 0, kCanvasWidth, kCanvasHeight);
    GameObject& content = list.AddChild("Content");
    // Far taller than the list is meant to show, which leaves the wheel room to move the offset.
    content.AddChild("Row").SetRect(0, 0, kCanvasWidth, 3000);
    view = &list.AddComponent<ScrollView>(&content);
  });
  ASSERT_TRUE(engine_.Boot("List"));
  PlayerInput input(engine_);
  input.Wheel(270, 480, -1);
  const float scrolled = view->offset();
  EXPECT_GT(scrolled, 0) << "the wheel scrolls the list under the pointer";
  ads_.Show("Rewarded_Android", &shows_);
  input.Wheel(270, 480, -1);
  // Exact equality is right for these floats, because a blocked wheel leaves the offset untouched.
  EXPECT_EQ(view->offset(), scrolled) << "not through the card";
  // Press and release at one point form a tap, here sent through the player's input rather than
  // TapAt.
  input.Press(270, 792);  // Skip
  input.Release(270, 792);
  Frames(1);
  EXPECT_EQ(AdCard::Shown(scene()), nullptr);
  EXPECT_EQ(shows_.events.back(), "complete Rewarded_Android Skipped");
  input.Wheel(270, 480, -1);
  EXPECT_GT(view->offset(), scrolled) << "the card gone, the list scrolls again";
}

}  // namespace
}  // namespace platform
