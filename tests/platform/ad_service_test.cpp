/*
 * Checks that ad answers reach their listeners during a dispatch and at no other moment, both for
 * a service whose answers the test scripts and for one that refuses every request. A recording
 * listener turns each callback into a line of text, so one comparison covers the kind, the
 * arguments and the order. The usual path is request, queued answer, dispatch, compare. The later
 * tests drop a listener while an answer is pending, first by hand and then through an engine that
 * reloads its scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/disabled_ad_service.h"
#include "platform/ads/fake_ad_service.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/sqlite_preferences_store.h"
#include "platform/random/random.h"
#include "platform/storage/data_directory.h"
#include "platform/time/clock.h"
#include "support/game_harness.h"

namespace platform {
namespace {

using Events = std::vector<std::string>;

// Listens to all three kinds, as the game's ad components do; the listener bases sit at other
// addresses than the object itself.
class Listener : public AdInitListener, public AdLoadListener, public AdShowListener {
 public:
  // Keeps a reference, so the Events vector must outlive the listener; the tests declare it first.
  explicit Listener(Events& events) : events_(events) {}
  void OnInitializationComplete() override { events_.push_back("init ok"); }
  void OnInitializationFailed(AdInitError e, const std::string& m) override {
    // The line joins the error's name and the message, as in "init failed InternalError ads
    // disabled".
    events_.push_back(std::string("init failed ") + ToString(e) + " " + m);
  }
  void OnAdLoaded(const std::string& unit) override { events_.push_back("loaded " + unit); }
  void OnAdFailedToLoad(const std::string& unit, AdLoadError e, const std::string& m) override {
    events_.push_back("load failed " + unit + " " + ToString(e) + " " + m);
  }
  void OnShowFailure(const std::string& unit, AdShowError e, const std::string& m) override {
    events_.push_back("show failed " + unit + " " + ToString(e) + " " + m);
  }
  void OnShowStart(const std::string& unit) override { events_.push_back("start " + unit); }
  void OnShowClick(const std::string& unit) override { events_.push_back("click " + unit); }
  void OnShowComplete(const std::string& unit, AdCompletion c) override {
    events_.push_back("complete " + unit + " " + ToString(c));
  }

 private:
  Events& events_;
};

TEST(AdNames, EveryValueHasItsName) {
  EXPECT_STREQ(ToString(AdInitError::AdBlockerDetected), "AdBlockerDetected");
  EXPECT_STREQ(ToString(AdInitError::InternalError), "InternalError");
  EXPECT_STREQ(ToString(AdLoadError::NoFill), "NoFill");
  EXPECT_STREQ(ToString(AdLoadError::InitializeFailed), "InitializeFailed");
  EXPECT_STREQ(ToString(AdLoadError::Timeout), "Timeout");
  EXPECT_STREQ(ToString(AdShowError::NotReady), "NotReady");
  EXPECT_STREQ(ToString(AdShowError::AlreadyShowing), "AlreadyShowing");
  EXPECT_STREQ(ToString(AdShowError::NoConnection), "NoConnection");
  EXPECT_STREQ(ToString(AdShowError::VideoPlayerError), "VideoPlayerError");
  EXPECT_STREQ(ToString(AdCompletion::Completed), "Completed");
  EXPECT_STREQ(ToString(AdCompletion::Skipped), "Skipped");
  EXPECT_STREQ(ToString(AdCompletion::Unknown), "Unknown");
}

TEST(FakeAdService, AnswersArriveAtTheNextDispatchOnly) {
  Events events;
  Listener l(events);
  FakeAdService ads;
  ads.Initialize("1234", true, &l);
  ads.Load("Rewarded_Android", &l);
  ads.Load("Interstitial_Android", &l);
  // Without a unit the count covers both loads; with one it narrows to that unit. Initialize is a
  // different kind of request and is not counted, though it is the first entry in requests().
  EXPECT_EQ(ads.CountOf(FakeAdService::Request::Load), 2u);
  EXPECT_EQ(ads.CountOf(FakeAdService::Request::Load, "Rewarded_Android"), 1u);
  EXPECT_TRUE(ads.requests()[0].test_mode);
  EXPECT_EQ(ads.requests()[0].arg, "1234");
  ads.DispatchPending(0.016);
  EXPECT_TRUE(events.empty());  // nothing answers by itself
  // The Answer calls queue a reply without calling the listener, hence the second empty check
  // before the dispatch.
  ads.AnswerInitialized();
  ads.AnswerLoaded("Rewarded_Android");
  ads.AnswerLoaded("Interstitial_Android", false);
  EXPECT_TRUE(events.empty());
  ads.DispatchPending(0.016);
  EXPECT_EQ(events, (Events{"init ok", "loaded Rewarded_Android",
                            "load failed Interstitial_Android NoFill fake no fill"}));
  events.clear();
  ads.Show("Rewarded_Android", &l);
  // One answer yields two callbacks in the same dispatch, the start and then the completion.
  ads.AnswerShown("Rewarded_Android", AdCompletion::Skipped);
  ads.DispatchPending(0.016);
  EXPECT_EQ(events, (Events{"start Rewarded_Android", "complete Rewarded_Android Skipped"}));
  events.clear();
  // The show above was already answered, yet its request is still remembered, so it can be
  // answered again with a failure.
  ads.AnswerShowFailed("Rewarded_Android");
  ads.AnswerLoaded("never asked");  // no such request: nothing
  ads.DispatchPending(0.016);
  EXPECT_EQ(events, (Events{"show failed Rewarded_Android NotReady fake show failure"}));
}

TEST(FakeAdService, AutoLoadAnswersEveryLoad) {
  Events events;
  Listener l(events);
  FakeAdService ads;
  ads.auto_load = true;
  ads.Load("a", &l);
  ads.Load("b", &l);
  EXPECT_TRUE(events.empty());
  ads.DispatchPending(0);
  EXPECT_EQ(events, (Events{"loaded a", "loaded b"}));
}

// A load asked from inside a callback is answered at the dispatch after, not in the same one.
TEST(FakeAdService, CallbacksQueuedDuringADispatchWait) {
  Events events;
  FakeAdService ads;
  ads.auto_load = true;
  // A local struct cannot use the test's local variables, so it gets the service and the event
  // list through pointers.
  struct Reloader : AdLoadListener {
    FakeAdService* ads;
    Events* events;
    void OnAdLoaded(const std::string& u) override {
      events->push_back("loaded " + u);
      // With auto_load on, this request gets an answer of its own. Delivered in the same dispatch,
      // it would trigger another load, and so on without end.
      ads->Load(u, this);
    }
    void OnAdFailedToLoad(const std::string&, AdLoadError, const std::string&) override {}
  } r;
  r.ads = &ads;
  r.events = &events;
  ads.Load("x", &r);
  ads.DispatchPending(0);
  EXPECT_EQ(events.size(), 1u);
  ads.DispatchPending(0);
  EXPECT_EQ(events.size(), 2u);
}

TEST(FakeAdService, ForgetByAnyPointerToTheListener) {
  Events events;
  FakeAdService ads;
  // Held by unique_ptr so that the listener can be destroyed in the middle of the test.
  auto l = std::make_unique<Listener>(events);
  AdShowListener* as_show = l.get();
  // Guards the test's premise: if both pointers held the same address, forgetting through another
  // base would prove nothing.
  ASSERT_NE(static_cast<const void*>(as_show), static_cast<const void*>(l.get()));
  ads.auto_load = true;
  ads.Load("a", l.get());
  ads.Initialize("1", false, l.get());
  ads.Show("a", l.get());
  ads.AnswerShown("a", AdCompletion::Completed);
  // Called before the reset, while as_show still points to a live object. By now a load answer and
  // a show answer are queued.
  ads.ForgetObject(as_show);  // through another base than the ones that asked
  l.reset();
  ads.DispatchPending(0);  // a delivery now would reach a dead object
  // Forgetting must drop the remembered requests as well as the queued answers, or these late
  // replies would find the dead listener.
  ads.AnswerInitialized();
  ads.AnswerLoaded("a");
  ads.DispatchPending(0);
  EXPECT_TRUE(events.empty());
}

TEST(DisabledAdService, EverythingFailsAtTheNextDispatch) {
  Events events;
  Listener l(events);
  DisabledAdService ads;
  ads.Initialize("1", false, &l);
  ads.Load("Rewarded_Android", &l);
  ads.Show("Rewarded_Android", &l);
  EXPECT_TRUE(events.empty());
  ads.DispatchPending(0);
  EXPECT_EQ(events, (Events{"init failed InternalError ads disabled",
                            "load failed Rewarded_Android NoFill ads disabled",
                            "show failed Rewarded_Android NotReady ads disabled"}));
  events.clear();
  // Stays alive to the end, so a wrongly delivered answer would show up as an extra line in
  // events.
  Listener gone(events);
  ads.Load("x", &gone);
  ads.Load("y", &l);
  ads.Forget(AdService::ListenerIdentity(static_cast<AdLoadListener*>(&gone)));
  ads.DispatchPending(0);
  EXPECT_EQ(events, (Events{"load failed y NoFill ads disabled"}));
}

// A component that is also a listener, destroyed by a scene reload while an answer is on its way:
// the engine makes the service forget it, and the answer never arrives.
class AdUser : public AdLoadListener, public Component {  // Component not first on purpose
  TK_COMPONENT(AdUser)
 public:
  // Static, because the test holds no pointer to the component and the count must outlast the
  // instance destroyed by the reload. It is reset before the first boot.
  static inline int loaded = 0;
  void Start() override { ads().Load("Rewarded_Android", this); }
  void OnAdLoaded(const std::string&) override { ++loaded; }
  void OnAdFailedToLoad(const std::string&, AdLoadError, const std::string&) override {}
};

TEST(AdsAndEngine, ReloadForgetsTheDestroyedListeners) {
  testing_support::TempDir temp;
  DebugLog log(LogLevel::Off);
  DataDirectory files(temp.path(), log);
  auto prefs = SqlitePreferencesStore::Open(temp.path() / "prefs.sqlite3", log);
  FakeClock clock;
  Random random;
  FakeAdService ads;
  // The engine is handed pointers to the locals above; being declared last, it is destroyed before
  // them.
  Engine engine(Services{prefs.get(), &files, &clock, &random, &log, &ads});
  engine.RegisterScene("S", [](Scene& s) { s.root().AddChild("Ads").AddComponent<AdUser>(); });
  AdUser::loaded = 0;
  ASSERT_TRUE(engine.Boot("S"));
  // Queued but not dispatched: no frame runs before the second boot, so the answer is pending when
  // its listener is destroyed.
  ads.AnswerLoaded("Rewarded_Android");
  ASSERT_TRUE(engine.Boot("S"));  // the old AdUser is gone before the answer's dispatch
  engine.RunFrame(0.016f);
  EXPECT_EQ(AdUser::loaded, 0);
  // Both instances asked, one per boot, and the request log keeps the entry of the forgotten one.
  // This also shows that the zero above is not due to a load that was never requested.
  EXPECT_EQ(ads.CountOf(FakeAdService::Request::Load), 2u);
  ads.AnswerLoaded("Rewarded_Android");  // the new one's request
  engine.RunFrame(0.016f);
  EXPECT_EQ(AdUser::loaded, 1);
}

}  // namespace
}  // namespace platform
