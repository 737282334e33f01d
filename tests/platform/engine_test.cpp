// The engine on small hand-built scenes: lifecycle order, the frame, keys, operations and scene
// fields (pointer routing is in engine_pointer_test.cpp).
#include "platform/engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/fake_ad_service.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/random/random.h"
#include "platform/storage/data_directory.h"
#include "platform/time/clock.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "support/game_harness.h"
#include "engine_fixture.h"

namespace platform {
namespace {

using engine_fixture::EngineTest;
using engine_fixture::Events;
using engine_fixture::Probe;

TEST_F(EngineTest, AwakeForAllThenStartForAllDepthFirst) {
  Boot([this](Scene& s) {
    GameObject& a = s.root().AddChild("A");
    a.AddComponent<Probe>(events_, "a1");
    GameObject& b = a.AddChild("B");
    b.AddComponent<Probe>(events_, "b");
    a.AddComponent<Probe>(events_, "a2");  // added after the child: still before it in order
    s.root().AddChild("C").AddComponent<Probe>(events_, "c");
  });
  // Two full passes over the tree: the last Awake comes before the first Start, so a Start may
  // count on the other components being awake. Within a pass, an object's own components come
  // before those of its children.
  EXPECT_EQ(events_, (Events{"a1.Awake", "a2.Awake", "b.Awake", "c.Awake", "a1.Start", "a2.Start",
                             "b.Start", "c.Start"}));
  EXPECT_FALSE(engine_.Boot("missing"));
}

// Saves a key at Start and another at its first Update, as a new save's first boot and frame do.
class SavesOnce : public Component {
  TK_COMPONENT(SavesOnce)
 public:
  void Start() override { prefs().SetInt("Booted", 1); }
  void Update() override { prefs().SetInt("Framed", 1); }
};

// What a boot saves is committed at once, or held for the first frame's unit (a page draws its
// first frame before it writes a new save); either way it reaches the disk, whole.
TEST(EngineBootUnitTest, TheBootsSavesGoAtOnceOrWithTheFirstFrame) {
  struct Case {
    BootUnit unit;
    std::vector<std::vector<std::string>> units;  // the keys each unit brings, in order
  };
  const Case cases[] = {
      {BootUnit::Now, {{"Booted"}, {"Framed"}}},
      {BootUnit::WithNextFrame, {{"Booted", "Framed"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit == BootUnit::Now ? "at once" : "with the first frame");
    testing_support::TempDir temp;
    DebugLog log(LogLevel::Off);
    DataDirectory files(temp.path(), log);
    FakeClock clock;
    Random random;
    FakeAdService ads;
    const auto path = temp.path() / "prefs.sqlite3";
    std::vector<std::vector<std::string>> units;
    {
      auto prefs = SqlitePreferencesStore::Open(path, log);
      ASSERT_NE(prefs, nullptr);
      std::vector<std::string> before;  // the keys of the units handed over so far
      prefs->SetUnitObserver([&] {
        if (!prefs->has_changes()) return;
        std::vector<std::string> now = prefs->Keys(), brought;
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                            std::back_inserter(brought));
        units.push_back(brought);
        before = now;
      });
      Engine engine(Services{prefs.get(), &files, &clock, &random, &log, &ads});
      engine.RegisterScene("S", [](Scene& s) { s.root().AddChild("A").AddComponent<SavesOnce>(); });
      ASSERT_TRUE(engine.Boot("S", c.unit));
      engine.RunFrame(1.0f / 60);
      EXPECT_EQ(units, c.units);
      prefs->SetUnitObserver(nullptr);
      ASSERT_TRUE(prefs->WaitForDisk());
    }
    auto reopened = SqlitePreferencesStore::Open(path, log);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->Keys(), (std::vector<std::string>{"Booted", "Framed"}));
  }
}

TEST_F(EngineTest, UpdateSkipsInactiveObjectsAndTheirChildren) {
  Scene& s = Boot([this](Scene& s) {
    GameObject& panel = s.root().AddChild("Panel");
    panel.AddComponent<Probe>(events_, "panel");
    panel.AddChild("Inner").AddComponent<Probe>(events_, "inner");
    s.root().AddChild("Other").AddComponent<Probe>(events_, "other");
  });
  events_.clear();
  // Inner's own flag stays on; it is skipped because its parent is off. Further down the reverse
  // case shows that a child switched off leaves its parent running.
  s.Find("Panel")->SetActive(false);
  engine_.RunFrame(0.1f);
  EXPECT_EQ(events_, (Events{"other.Update"}));
  events_.clear();
  s.Find("Panel")->SetActive(true);
  s.Find("Panel/Inner")->SetActive(false);
  engine_.RunFrame(0.1f);
  EXPECT_EQ(events_, (Events{"panel.Update", "other.Update"}));
  EXPECT_EQ(engine_.frame_count(), 2u);
  // Frame times are floats, and 0.1f is not exactly 0.1, so the sum is compared with a tolerance.
  EXPECT_NEAR(engine_.time(), 0.2, 1e-6);
  // Added to the running time, a NaN would turn it into NaN for good, and each later frame would
  // inherit it.
  engine_.RunFrame(std::nanf(""));  // a broken frame time counts as no time
  EXPECT_EQ(engine_.frame_time(), 0.0f);
}

struct Counted : Component {
  TK_COMPONENT(Counted)
 public:
  // Counts starts over all instances, while instance_starts begins at 0 in each new one. Comparing
  // the two tells a rebuilt component from one that was started twice.
  static inline int starts = 0;  // a static: lives across scene reloads like the game's statics
  int instance_starts = 0;
  void Start() override {
    ++starts;
    ++instance_starts;
  }
};

TEST_F(EngineTest, ReloadWaitsForTheEndOfTheFrameAndKeepsStatics) {
  // The static outlives a test, so it is reset here for the case that the test runs again in the
  // same process.
  Counted::starts = 0;
  int builds = 0;
  Scene* first = &Boot([&](Scene& s) {
    ++builds;
    Probe& early = s.root().AddChild("Early").AddComponent<Probe>(events_, "early");
    // Each build installs this request again, so the reloaded Early would ask for another load on
    // its first Update. The test runs a single frame, in which the new scene gets Awake and Start
    // but no Update.
    early.on_update = [this](Probe&) { engine_.LoadScene("S"); };
    s.root().AddChild("Late").AddComponent<Probe>(events_, "late");
    s.root().AddChild("Counter").AddComponent<Counted>();
  });
  ASSERT_EQ(builds, 1);
  events_.clear();
  engine_.RunFrame(0.016f);
  // The components after the one that asked still ran in the old scene; then the old scene went
  // and the new one started, all within this frame.
  EXPECT_EQ(events_, (Events{"early.Update", "late.Update", "early.Destroy", "late.Destroy",
                             "early.Awake", "late.Awake", "early.Start", "late.Start"}));
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(engine_.load_pending());
  // One start from the boot and one from the reload, while the new Counted has been started once.
  // Carrying the old component over would give 2 in both counters.
  EXPECT_EQ(Counted::starts, 2);
  EXPECT_EQ(engine_.scene()->FindComponent<Counted>()->instance_starts, 1);
  (void)first;
}

struct Reloader : Component {
  TK_COMPONENT(Reloader)
 public:
  static inline bool once = true;
  void Start() override {
    // Without the flag the rebuilt Reloader would ask again in its own Start, and a load would
    // stay pending after each frame.
    if (once) engine().LoadScene("S");
    once = false;
  }
};

TEST_F(EngineTest, LoadAskedDuringStartWaitsForTheNextFrame) {
  int builds = 0;
  // An earlier run leaves the flag false, which would keep the request from being made at all.
  Reloader::once = true;
  Boot([&](Scene& s) {
    ++builds;
    s.root().AddChild("R").AddComponent<Reloader>();
  });
  EXPECT_EQ(builds, 1);
  // Boot returns with the request still waiting; handling it at once would rebuild the scene from
  // within its own Start pass.
  EXPECT_TRUE(engine_.load_pending());
  engine_.RunFrame(0.016f);
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(engine_.load_pending());
}

TEST_F(EngineTest, ReloadSceneRebuildsTheLoadedSceneByItsOwnName) {
  int s_builds = 0, t_builds = 0;
  engine_.ReloadScene();  // nothing loaded yet: nothing to rebuild
  EXPECT_FALSE(engine_.load_pending());
  EXPECT_EQ(log_.TakeCaptured(), (std::vector<std::string>{"Engine: no scene to reload"}));
  engine_.RegisterScene("T", [&](Scene&) { ++t_builds; });
  Boot([&](Scene&) { ++s_builds; });
  std::vector<std::string> order;
  engine_.ReloadScene([&] { order.push_back("between: " + std::to_string(s_builds)); });
  engine_.RunFrame(0.016f);
  EXPECT_EQ(s_builds, 2) << "the scene that was loaded, not another";
  EXPECT_EQ(t_builds, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"between: 1"})) << "after the old scene, before the new";
  EXPECT_EQ(engine_.scene()->name(), "S");
}

// News waits until taken, each once; a backend that never takes them keeps only the last eight.
TEST_F(EngineTest, NewsIsTakenOnceAndOnlyTheLastEightWait) {
  engine_.Announce("one");
  engine_.Announce("two");
  EXPECT_EQ(engine_.TakeNews(), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(engine_.TakeNews().empty());
  for (int i = 1; i <= 10; ++i) engine_.Announce("n" + std::to_string(i));
  EXPECT_EQ(engine_.TakeNews(),
            (std::vector<std::string>{"n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10"}));
}

// A canvas taller than 960 (a tall phone): each object takes its share of its parent's extra
// height, at its top and at its bottom edge; hit testing finds it where it is drawn. The height
// stays between 960 and 9:21.
TEST_F(EngineTest, ATallCanvasMovesAndStretchesWhatFollowsItsBottomEdge) {
  struct Case {
    const char* what;
    float top, bottom;  // follow_top, follow_bottom
    Rect world;         // on a canvas 1160 tall: 200 more
  };
  const Case cases[] = {
      {"keeps to the top", 0, 0, {10, 100, 50, 50}},
      {"stays centred", 0.5f, 0.5f, {10, 200, 50, 50}},
      {"keeps to the bottom", 1, 1, {10, 300, 50, 50}},
      {"stretches", 0, 1, {10, 100, 50, 250}},
  };
  for (const Case& c : cases) {
    Scene& s = Boot([&](Scene& s) {
      GameObject& o = s.root().AddChild("O");
      o.SetRect(10, 100, 50, 50);
      o.rect().follow_top = c.top;
      o.rect().follow_bottom = c.bottom;
      o.AddComponent<Image>();
      // A child keeping to the bottom of its parent moves only with what the parent grew.
      GameObject& child = o.AddChild("Child");
      child.SetRect(0, 40, 10, 10);
      child.rect().follow_top = child.rect().follow_bottom = 1;
    });
    engine_.set_canvas_height(1160);
    EXPECT_EQ(s.Find("O")->WorldRect(), c.world) << c.what;
    const Rect& w = c.world;
    EXPECT_EQ(s.Find("O/Child")->WorldRect(), (Rect{w.x, w.y + w.h - 10, 10, 10})) << c.what;
    EXPECT_EQ(engine_.HitTest(20, w.y + 5), s.Find("O")) << c.what;
    engine_.set_canvas_height(960);
    EXPECT_EQ(s.Find("O")->WorldRect(), (Rect{10, 100, 50, 50})) << c.what << ", at 960";
  }
  for (auto [asked, kept] : {std::pair{500.0f, 960.0f}, {5000.0f, 1260.0f}, {NAN, 960.0f}, {1200.0f, 1200.0f}}) {
    engine_.set_canvas_height(asked);
    EXPECT_EQ(engine_.canvas_height(), kept) << asked;
  }
  engine_.set_canvas_height(960);
}

TEST_F(EngineTest, KeyIsDownOnlyInTheFrameAfterThePress) {
  std::vector<bool> seen;
  Boot([&](Scene& s) {
    Probe& p = s.root().AddChild("K").AddComponent<Probe>(events_, "k");
    p.on_update = [&](Probe&) {
      // Asks before it presses, so the answer for frame 2 is not affected by the press made in
      // that frame.
      seen.push_back(engine_.KeyDownThisFrame("d"));
      if (seen.size() == 2) engine_.KeyDown("d");  // pressed during frame 2: down in frame 3
    };
  });
  engine_.KeyDown("d");
  // A press made between frames waits for the next RunFrame, which shows it to the updates of that
  // one frame. The four frames therefore see: first press, nothing, second press, nothing.
  EXPECT_FALSE(engine_.KeyDownThisFrame("d"));
  for (int i = 0; i < 4; ++i) engine_.RunFrame(0.016f);
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
  EXPECT_FALSE(engine_.KeyDownThisFrame("d"));
}

struct Operator : Component {
  TK_COMPONENT(Operator)
 public:
  std::vector<int> got;
  // Operations are called by the component's name, a dot and the name given here, as in
  // "Operator.Set". Ping records -1, so that got shows which of the two ran and in what order.
  void DescribeOperations(OperationTable& t) override {
    t.Add("Ping", [this] { got.push_back(-1); });
    t.Add("Set", [this](int v) { got.push_back(v); });
  }
};

TEST_F(EngineTest, OperationsByName) {
  Scene& s = Boot([](Scene& s) {
    s.root().AddChild("Ops").AddComponent<Operator>();
    GameObject& b = s.root().AddChild("B");
    // One button with two bindings: the first passes a fixed 4, the second names an operation that
    // does not exist. Binding does not check the name; the problem shows at the click.
    b.AddComponent<Button>().Bind("Operator.Set", 4);
    b.GetComponent<Button>()->Bind("Operator.Missing");
  });
  Operator& op = *s.FindComponent<Operator>();
  EXPECT_TRUE(s.Call("Operator.Ping").ok);
  EXPECT_TRUE(s.Call("Operator.Set", 7).ok);
  // The argument has to match the operation: Ping refuses one and Set refuses to go without. A
  // refused call runs nothing, so got holds just -1 and 7 afterwards.
  auto r = s.Call("Operator.Ping", 1);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  EXPECT_FALSE(s.Call("Operator.Set").ok);
  EXPECT_FALSE(s.Call("Operator.Nope").ok);
  EXPECT_FALSE(s.Call("").ok);
  EXPECT_EQ(op.got, (std::vector<int>{-1, 7}));
  EXPECT_EQ(s.OperationNames(), (std::vector<std::string>{"Operator.Ping", "Operator.Set"}));
  // Empties the log so that the single line expected below can come only from the click.
  log_.TakeCaptured();
  // The click counts as done although one binding fails, and the valid binding still runs and adds
  // the 4.
  EXPECT_TRUE(s.Find("B")->GetComponent<Button>()->Click());
  EXPECT_EQ(op.got, (std::vector<int>{-1, 7, 4}));
  auto lines = log_.TakeCaptured();
  ASSERT_EQ(lines.size(), 1u);  // the unknown binding is reported, not silently dropped
  EXPECT_NE(lines[0].find("Operator.Missing"), std::string::npos);
  ASSERT_EQ(s.Find("B")->GetComponent<Button>()->bindings().size(), 2u);
}

struct Wired : Component {
  TK_COMPONENT(Wired)
 public:
  GameObject* panel = nullptr;
  Text* label = nullptr;
  std::vector<Button*> buttons;
  // Ties each name to the member it fills; the name may differ from the member's, as with
  // money_text and label. The member's type decides what Set accepts: a GameObject pointer takes
  // the object itself, while a Text or Button pointer needs that component on the object.
  void DescribeFields(SceneFields& f) override {
    f.Ref("panel", panel);
    f.Ref("money_text", label);
    f.List("buttons", buttons);
  }
};

TEST_F(EngineTest, SceneFieldsSetAppendGet) {
  Scene& s = Boot([](Scene& s) {
    s.root().AddChild("W").AddComponent<Wired>();
    s.root().AddChild("Panel");
    s.root().AddChild("Label").AddComponent<Text>("0");
    s.root().AddChild("B1").AddComponent<Button>();
    s.root().AddChild("B2").AddComponent<Button>();
  });
  Wired& w = *s.FindComponent<Wired>();
  SceneFields& f = w.fields();
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"panel", "money_text", "buttons"}));
  EXPECT_TRUE(f.Set("panel", *s.Find("Panel")));
  EXPECT_EQ(w.panel, s.Find("Panel"));
  EXPECT_FALSE(f.Set("money_text", *s.Find("Panel")));  // no Text there: nothing changes
  EXPECT_EQ(w.label, nullptr);
  EXPECT_TRUE(f.Set("money_text", *s.Find("Label")));
  EXPECT_EQ(w.label, s.Find("Label")->GetComponent<Text>());
  EXPECT_FALSE(f.Append("panel", *s.Find("Panel")));  // single field: no append
  EXPECT_FALSE(f.Set("buttons", *s.Find("B1")));      // list: no set
  EXPECT_FALSE(f.Set("unknown", *s.Find("B1")));
  EXPECT_TRUE(f.Append("buttons", *s.Find("B1")));
  EXPECT_TRUE(f.Append("buttons", *s.Find("B2")));
  EXPECT_FALSE(f.Append("buttons", *s.Find("Panel")));
  // The refused append of Panel, which has no Button, left no empty entry behind.
  EXPECT_EQ(f.Size("buttons"), 2u);
  EXPECT_TRUE(f.IsList("buttons"));
  EXPECT_FALSE(f.IsList("panel"));
  // The list stores Button pointers, but Get gives back the object the component sits on. Index 2
  // is one past the end and gives null.
  EXPECT_EQ(f.Get("buttons", 1), s.Find("B2"));
  EXPECT_EQ(f.Get("buttons", 2), nullptr);
  EXPECT_EQ(f.Get("buttons"), nullptr);     // a list needs an index
  EXPECT_EQ(f.Get("panel", 0), nullptr);    // a single field takes none
  EXPECT_EQ(f.Get("money_text"), s.Find("Label"));
  EXPECT_EQ(f.Get("nothing"), nullptr);
}

TEST_F(EngineTest, SetParentKeepsLocalPlacementAndRefusesCycles) {
  Scene& s = Boot([](Scene& s) {
    GameObject& a = s.root().AddChild("A");
    a.SetRect(100, 0, 200, 200);
    GameObject& item = a.AddChild("Item");
    item.SetRect(10, 20, 30, 40);
    item.AddChild("Deep");
    GameObject& b = s.root().AddChild("B");
    b.SetRect(0, 300, 200, 200);
    b.AddChild("First");
  });
  GameObject& item = *s.Find("A/Item");
  EXPECT_EQ(item.WorldRect(), (Rect{110, 20, 30, 40}));
  ASSERT_TRUE(item.SetParent(*s.Find("B")));
  EXPECT_EQ(item.Path(), "B/Item");
  EXPECT_EQ(s.Find("B")->children().back().get(), &item);  // at the end of its new siblings
  EXPECT_EQ(item.rect().x, 10);
  EXPECT_EQ(item.rect().y, 20);
  // The local (10, 20) is kept and now counts from B at (0, 300), so the item moves on screen from
  // (110, 20) to (10, 320).
  EXPECT_EQ(item.WorldRect(), (Rect{10, 320, 30, 40}));
  EXPECT_EQ(s.Find("A/Item"), nullptr);
  EXPECT_EQ(s.Find("B/Item/Deep")->parent(), &item);
  // Putting an object under its own descendant, or under itself, would make a loop cut off from
  // the root. The root cannot be moved either, and a refused move leaves the tree as it was.
  EXPECT_FALSE(item.SetParent(*s.Find("B/Item/Deep")));
  EXPECT_FALSE(item.SetParent(item));
  EXPECT_FALSE(s.root().SetParent(*s.Find("A")));
  EXPECT_EQ(item.Path(), "B/Item");
  item.SetWorldPosition(0, 0);
  // The position given is that of the centre: half of 30 x 40 is subtracted from (0, 0), which
  // gives a corner at (-15, -20).
  EXPECT_EQ(item.WorldRect(), (Rect{-15, -20, 30, 40}));
}

TEST_F(EngineTest, PauseAndQuitReachEveryComponentOnce) {
  Boot([this](Scene& s) {
    s.root().AddChild("A").AddComponent<Probe>(events_, "a");
    s.root().AddChild("B").AddComponent<Probe>(events_, "b");
  });
  events_.clear();
  engine_.Pause(true);
  engine_.Pause(false);
  engine_.Quit();
  engine_.Quit();
  // Quit first sends a pause of its own, which is the third round here, then the quit event, then
  // destroys the scene. Each round reaches all components before the next begins, and the second
  // Quit adds nothing.
  EXPECT_EQ(events_, (Events{"a.Pause", "b.Pause", "a.Resume", "b.Resume", "a.Pause", "b.Pause",
                             "a.Quit", "b.Quit", "a.Destroy", "b.Destroy"}));
  EXPECT_TRUE(engine_.quit_requested());
  EXPECT_EQ(engine_.scene(), nullptr);
}

}  // namespace
}  // namespace platform
