// The built-in test ad network behind the SDK interface: load answers, the
// full-screen advert with its countdown, reward and close, and every event
// raised on the network's own thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/DelayedWorker.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "tests/ads/AdTestSupport.h"

namespace {

using namespace adtest;
using engine::LogLevel;
using engine::ads::AdRequest;
using engine::ads::DelayedWorker;
using engine::ads::InterstitialAd;
using engine::ads::RewardedVideoAd;
using engine::ads::TestAdSettings;
using engine::ads::TestAdvertView;

// Records every event of an advert while it lives.
class Listening {
 public:
  // Each listener is tied to this object and to the advert's events, so a Listening has to be
  // destroyed before its advert. Where both are locals, declaring it after the advert gives that
  // order.
  Listening(RewardedVideoAd& ad, EventLog& log) {
    Add(ad.onLoaded, log, "loaded");
    Add(ad.onFailedToLoad, log, "failed");
    Add(ad.onOpening, log, "opening");
    Add(ad.onStarted, log, "started");
    Add(ad.onRewarded, log, "rewarded");
    Add(ad.onClosed, log, "closed");
    Add(ad.onLeavingApplication, log, "leaving");
  }
  Listening(InterstitialAd& ad, EventLog& log) {
    Add(ad.onLoaded, log, "loaded");
    Add(ad.onFailedToLoad, log, "failed");
    Add(ad.onOpening, log, "opening");
    Add(ad.onClosed, log, "closed");
    Add(ad.onLeavingApplication, log, "leaving");
  }
  ~Listening() {
    for (auto& r : removers_) r();
  }
  std::string lastMessage;
  engine::ads::Reward lastReward;

 private:
  // Adds one listener that logs the event's name. Events with a single argument also pass it to
  // the Keep overload for its type, a failure message or a reward; events without arguments skip
  // that call at compile time. The argument is kept before the name is logged, so an entry in the
  // log means its value is already stored.
  template <class... Args>
  void Add(engine::ads::AdEvent<Args...>& e, EventLog& log, std::string name) {
    auto id = e.AddListener([this, &log, name](const Args&... args) {
      if constexpr (sizeof...(Args) == 1) Keep(args...);
      log.Add(name);
    });
    // The events have different template types, so the removal is wrapped in a plain function to
    // let one vector hold them. It refers to the event itself, not to a copy.
    removers_.push_back([&e, id] { e.RemoveListener(id); });
  }
  void Keep(const std::string& message) { lastMessage = message; }
  void Keep(const engine::ads::Reward& reward) { lastReward = reward; }
  std::vector<std::function<void()>> removers_;
};

// Gives every test an empty active scene and a freshly initialised network. The network, scene
// manager and clock are shared by the whole process, so TearDown clears the scenes, shuts the
// network down and puts back the real clock and default settings for whichever test runs next.
class TestAdNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneManager::Reset();
    engine::Time::Reset();
    engine::SceneManager::RegisterScene("Empty", [](engine::Scene&) {});
    engine::SceneManager::RegisterScene("Other", [](engine::Scene&) {});
    engine::SceneManager::LoadScene("Empty");
    engine::SceneManager::Tick();
    ResetNetwork();
    Net().Initialize("test-app");
  }
  void TearDown() override {
    engine::SceneManager::Reset();
    Net().Shutdown();
    Net().SetSteppedClock(false);
    Net().Configure(TestAdSettings{});
  }
  RewardedVideoAd& Video() { return Net().RewardedVideo(); }
  // Loads the shared video and lets its answer arrive.
  void LoadVideo() {
    Video().Load(AdRequest{}, "test-rewarded");
    // The test clock runs 30 frames to the second and the load delay is one second, so the answer
    // is due after 30 frames; the 31st is a margin. A failing ASSERT below leaves only this
    // helper, not the test that called it.
    Frames(31);
    ASSERT_TRUE(Video().IsLoaded());
  }

  engine::LogCapture log;
  EventLog events;
};

TEST_F(TestAdNetworkTest, ALoadIsAnsweredAfterItsDelayOnTheNetworksThreadOnce) {
  const struct {
    const char* what;
    std::function<void()> setUp;
    std::string unit;
    const char* answer;  // "loaded", or the failure message's start
  } cases[] = {
      {"ordinary", [] {}, "unit", "loaded"},
      {"never initialised", [] { Net().Shutdown(); }, "unit", "Not initialised"},
      {"empty application id", [] { Net().Initialize(""); }, "unit", "Not initialised: the application id is empty"},
      {"empty ad unit", [] {}, "", "Invalid request"},
      {"offline", [] {
         auto s = QuickSettings();
         s.offline = true;
         Net().Configure(s);
       }, "unit", "Network error"},
      {"failing", [] {
         auto s = QuickSettings();
         s.failLoads = true;
         Net().Configure(s);
       }, "unit", "No fill"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes what the previous row did, such as a shutdown or offline settings. The row's own
    // setUp has to come after Initialize, since some rows replace that state.
    ResetNetwork();
    Net().Initialize("test-app");
    c.setUp();
    events.Clear();
    auto interstitial = Net().CreateInterstitial(c.unit);
    // Declared after the interstitial, so it is destroyed first and can still remove its listeners
    // from it.
    Listening onVideo(Video(), events), onInterstitial(*interstitial, events);
    Video().Load(AdRequest{}, c.unit);
    interstitial->Load(AdRequest{});
    // 0.99 s is just short of the one-second delay and must bring nothing; the next 0.01 s reaches
    // it and must bring both answers.
    Net().AdvanceClock(0.99);
    EXPECT_TRUE(events.Names().empty());
    Net().AdvanceClock(0.01);
    const bool loads = std::string(c.answer) == "loaded";
    // One entry comes from the video and one from the interstitial. The log holds only event
    // names, so this checks the number and kind of answers, not which advert answered first.
    EXPECT_EQ(events.Names(), (std::vector<std::string>{loads ? "loaded" : "failed", loads ? "loaded" : "failed"}));
    if (!loads) {
      EXPECT_EQ(onVideo.lastMessage.rfind(c.answer, 0), 0u) << onVideo.lastMessage;
    }
    EXPECT_EQ(Video().IsLoaded(), loads);
    EXPECT_EQ(interstitial->IsLoaded(), loads);
    EXPECT_TRUE(events.NoneOn(std::this_thread::get_id()));
    // Ten more seconds would bring out a repeated answer; the count has to stay at two.
    Net().AdvanceClock(10);
    EXPECT_EQ(events.Names().size(), 2u);
  }
}

TEST_F(TestAdNetworkTest, TheRewardedAdvertCoversEverythingGrantsTheRewardAtTheEndAndClosesOnce) {
  engine::SceneNode& dialogs = engine::SceneManager::ActiveScene().CreateNode("Canvas");
  dialogs.AddComponent<engine::ui::Canvas>().sortingOrder = 500;  // a high dialog canvas
  Listening on(Video(), events);
  LoadVideo();
  events.Clear();
  Video().Show();
  // Showing uses up the loaded advert, so another one needs a new Load.
  EXPECT_FALSE(Video().IsLoaded());
  TestAdvertView* ad = Advert();
  ASSERT_NE(ad, nullptr);
  EXPECT_GT(ad->Node().GetComponent<engine::ui::Canvas>()->sortingOrder, 500);
  EXPECT_TRUE(ad->Node().KeepsAcrossLoads());
  EXPECT_NE(engine::ui::EventSystem::current(), nullptr);  // the scene had none: the advert brings one
  EXPECT_TRUE(events.Names().empty());  // events come later, from the network's thread
  Frame();
  EXPECT_EQ(events.Names(), (std::vector<std::string>{"opening", "started"}));

  Frames(59);  // 2 s of countdown less one frame
  EXPECT_EQ(events.Count("rewarded"), 0);
  EXPECT_FALSE(ad->RewardEarned());
  // With the single frame run after Show, 60 frames have passed without a reward. These two make
  // 62, by which the countdown has ended and its event has arrived.
  Frames(2);
  EXPECT_TRUE(ad->RewardEarned());
  EXPECT_EQ(events.Count("rewarded"), 1);
  EXPECT_EQ(on.lastReward.type, "gems");
  // 2.5 has an exact binary form, so comparing with plain equality is sound.
  EXPECT_EQ(on.lastReward.amount, 2.5);
  Frames(30);
  EXPECT_EQ(events.Count("rewarded"), 1);
  EXPECT_EQ(events.Count("closed"), 0);

  Press("AdvertClose");  // after the reward: no question asked
  Frame();
  EXPECT_EQ(Advert(), nullptr);
  // The log was cleared after loading, so "loaded" is absent. Comparing the whole list also rules
  // out a second "closed" or any event out of order.
  EXPECT_EQ(events.Names(), (std::vector<std::string>{"opening", "started", "rewarded", "closed"}));
  EXPECT_TRUE(events.NoneOn(std::this_thread::get_id()));
  Video().Load(AdRequest{}, "test-rewarded");  // free for the next one
  Frames(31);
  EXPECT_TRUE(Video().IsLoaded());
}

TEST_F(TestAdNetworkTest, TheAdvertsWholeLayoutFitsPortraitAndLandscapeScreens) {
  LoadVideo();
  Video().Show();
  TestAdvertView* ad = Advert();
  ASSERT_NE(ad, nullptr);
  const engine::ui::Canvas& canvas = *ad->Node().GetComponent<engine::ui::Canvas>();
  for (auto [w, h] : {std::pair{540, 960}, std::pair{360, 640}, std::pair{1280, 720}, std::pair{2000, 400}}) {
    // The smaller ratio wins. At 1280 x 720 the ratios are about 2.37 and 0.75, so the scale is
    // 0.75 and the height limits it; at 360 x 640 both are about 0.67. The Frame after SetSize
    // lets the canvas take up the new size.
    engine::Screen::SetSize(w, h);
    Frame();
    // The 540 x 960 layout as large as the screen lets it be, all of it on screen.
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), std::min(w / 540.0f, h / 960.0f)) << w << "x" << h;
  }
  // The fixture's TearDown does not restore the screen size, so it is done here.
  engine::Screen::Reset();
}

TEST_F(TestAdNetworkTest, ClosingARewardedAdvertEarlyAsksFirstWaitsMeanwhileAndThenClosesWithoutTheReward) {
  Listening on(Video(), events);
  LoadVideo();
  events.Clear();
  Video().Show();
  // Half a second into the two-second countdown, so closing now is early and the reward is still
  // to come.
  Frames(15);
  TestAdvertView* ad = Advert();
  ASSERT_NE(ad, nullptr);
  Press("AdvertClose");
  EXPECT_TRUE(ad->IsAsking());
  const float left = ad->SecondsLeft();
  Frames(90);  // longer than the whole countdown
  // Exact equality is intended: while the question is up the countdown must stand still, not
  // merely slow down.
  EXPECT_EQ(ad->SecondsLeft(), left);
  Press("AdvertKeepWatching");
  EXPECT_FALSE(ad->IsAsking());
  Frames(5);
  EXPECT_LT(ad->SecondsLeft(), left);
  Press("AdvertClose");
  Press("AdvertCloseAnyway");
  // Three seconds is more than what was left of the countdown, so a reward that survived the
  // closing would show up in the list below.
  Frames(90);
  EXPECT_EQ(Advert(), nullptr);
  EXPECT_EQ(events.Names(), (std::vector<std::string>{"opening", "started", "closed"}));
}

TEST_F(TestAdNetworkTest, AnInterstitialClosesAtOnceAndLearnMoreReportsLeavingTheApplication) {
  auto interstitial = Net().CreateInterstitial("test-interstitial");
  Listening on(*interstitial, events);
  interstitial->Load(AdRequest{});
  Frames(31);
  ASSERT_TRUE(interstitial->IsLoaded());
  interstitial->Show();
  Frame();
  ASSERT_NE(Advert(), nullptr);
  Press("AdvertLearnMore");
  Frame();
  EXPECT_NE(Advert(), nullptr);  // the advert stays
  // No countdown has to end and no question comes up: unlike a rewarded advert closed early, one
  // press is enough.
  Press("AdvertClose");
  Frame();
  EXPECT_EQ(Advert(), nullptr);
  EXPECT_EQ(events.Names(), (std::vector<std::string>{"loaded", "opening", "leaving", "closed"}));
}

TEST_F(TestAdNetworkTest, ShowingNothingWarnsAndRequestsWhileBusyAreIgnored) {
  Listening on(Video(), events);
  // Nothing has been loaded yet, so this call must leave only a warning, with no advert and no
  // event.
  Video().Show();
  Frame();
  EXPECT_EQ(Advert(), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Show called while the rewarded video is not loaded"));
  Video().Load(AdRequest{}, "u");
  Video().Load(AdRequest{}, "u");  // loading
  Frames(31);
  Video().Load(AdRequest{}, "u");  // loaded
  Video().Show();
  Video().Load(AdRequest{}, "u");  // showing
  Video().Show();
  // Longer than the load delay, so a request wrongly accepted while showing would have been
  // answered by now and raised the "loaded" count to 2.
  Frames(31);
  EXPECT_EQ(events.Count("loaded"), 1);
  EXPECT_EQ(events.Count("opening"), 1);
  // One for each Load made while the video was loading, loaded and showing. The first Load is
  // accepted and the second Show opens nothing, so neither adds to the count.
  EXPECT_EQ(log.Count(LogLevel::Info, "the request is ignored"), 3);
}

TEST_F(TestAdNetworkTest, AnInterstitialDestroyedWhileShowingTakesItsAdvertAndPendingEventsWithIt) {
  auto interstitial = Net().CreateInterstitial("test-interstitial");
  auto on = std::make_unique<Listening>(*interstitial, events);
  interstitial->Load(AdRequest{});
  Frames(31);
  interstitial->Show();  // opening waits on the network's thread
  // The listeners go first because removing them reaches into the interstitial's events, which end
  // with it on the next line.
  on.reset();
  interstitial.reset();
  Frame();
  EXPECT_EQ(Advert(), nullptr);
  EXPECT_EQ(events.Names(), (std::vector<std::string>{"loaded"}));
}

TEST_F(TestAdNetworkTest, TheAdvertStaysUpAcrossASceneLoad) {
  LoadVideo();
  Video().Show();
  Frames(10);
  engine::SceneManager::LoadScene("Other");
  // LoadScene only asks for the change; the scene is switched during this frame.
  Frame();
  ASSERT_EQ(engine::SceneManager::ActiveScene().Name(), "Other");
  TestAdvertView* ad = Advert();
  ASSERT_NE(ad, nullptr);
  const float left = ad->SecondsLeft();
  Frames(3);
  // Being present is not enough: the countdown must still be running in the new scene.
  EXPECT_LT(ad->SecondsLeft(), left);
}

TEST(DelayedWorker, JobsRunByDueTimeOnTheWorkersThreadAndCancelOrStopDropThem) {
  DelayedWorker worker;
  std::mutex m;
  std::vector<std::string> ran;
  // Starts true and can only be turned false, so one job run on the main thread is enough to fail
  // the check at the end.
  std::atomic<bool> offMain{true};
  const std::thread::id main = std::this_thread::get_id();
  auto job = [&](std::string name) {
    // The name is copied because it is a parameter of the outer lambda and is gone once that
    // returns. The rest are locals of the test and are captured by reference.
    return [&, name] {
      if (std::this_thread::get_id() == main) offMain = false;
      std::lock_guard<std::mutex> lock(m);
      ran.push_back(name);
    };
  };
  // Only its address matters: it tags a job so that Cancel can find it.
  int owner = 0;
  worker.Post(job("late"), 0.05f);
  worker.Post(job("soon"), 0.01f);
  worker.Post(job("now"));
  // Due between "soon" and "late", so it would stand third in the list if Cancel had not dropped
  // it.
  worker.Post(job("dropped"), 0.02f, &owner);
  worker.Cancel(&owner);
  worker.WaitIdle();
  // Posted as late, soon, now but run by due time: 0, 0.01 and 0.05 s. WaitIdle has returned, so
  // no job is still writing to the list.
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "soon", "late"}));
  EXPECT_TRUE(offMain);
  // Due in 30 seconds, so if Stop left it in the queue the WaitIdle below would hold the test up.
  worker.Post(job("never"), 30);
  worker.Stop();
  worker.WaitIdle();  // returns at once: nothing runs any more
  worker.Post(job("again"));  // a new thread
  worker.WaitIdle();
  EXPECT_EQ(ran.back(), "again");
}

TEST(DelayedWorker, ASteppedClockRunsOnlyWhatIsDueInsideAdvanceIncludingWhatThoseJobsPost) {
  DelayedWorker worker;
  worker.SetStepped(true);
  std::vector<std::string> ran;  // written on the worker while Advance waits
  worker.Post([&] {
    ran.push_back("first");
    // Posted without a delay while Advance is running, so it is due at once and must run before
    // that same call returns.
    worker.Post([&] { ran.push_back("follow-up"); });
    // The delay counts from the stepped time at which the job is posted: 0.5 + 1 makes it due at
    // 1.5. The steps below reach 0.4, 0.5, 1.49 and 1.5, so only the last one runs it.
    worker.Post([&] { ran.push_back("later"); }, 1);
  }, 0.5f);
  worker.Advance(0.4);
  EXPECT_TRUE(ran.empty());
  worker.Advance(0.1);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "follow-up"}));
  worker.Advance(0.99);
  EXPECT_EQ(ran.size(), 2u);
  worker.Advance(0.01);
  EXPECT_EQ(ran.back(), "later");
}

}  // namespace
