// AdManager over the test network in a small scene: the canvas with the
// pop-up dialogs and the real alert panel part, the manager's real part, and
// a settings file of its own. Frames advance the engine and the network's
// stepped clock together.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "app/AppComponents.h"
#include "app/Initialization.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/NodeFile.h"
#include "engine/core/Scene.h"
#include "engine/platform/NetworkStatus.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/ads/AdTestSupport.h"
#include "tests/support/TempDir.h"
#include "util/CommonUtils.h"

namespace {

using namespace adtest;
using engine::LogLevel;
using slimetoy::AdManager;

// The tests count these texts in the captured log to learn how many requests or load events there
// were, so a change of wording in the network or the manager has to be made here too.
const char* const kRequestVideo = "Test ad network: rewarded video requested";
const char* const kRequestInterstitial = "Test ad network: interstitial requested";
const char* const kLoadedLog = "HandleRewardBasedVideoLoaded event received";

// Reads the shipped part file rather than a copy, so the tests run against the real nodes.
// Malformed JSON makes the parse throw, which fails the test in SetUp.
nlohmann::json PartFile(const std::string& name) {
  return nlohmann::json::parse(
      engine::files::ReadText(testsupport::AssetDir() + "/Scenes/Parts/" + name + ".node.json"));
}

// SetUp registers the scene without loading it, so a test can still change `settingsFile` or
// `options` before it calls Load. Each test gets a new fixture object, but the scene manager,
// network, clock and component registry belong to the process and have to be reset by hand.
class AdManagerTest : public ::testing::Test {
 protected:
  // The settings file the manager reads; tests may change it before Load().
  std::string settingsFile = R"({
    "ExternalSettings": {"android_app_id": "app-1", "android_interstitial_id": "inter-1",
                         "android_rewarded_id": "video-1", "ios_app_id": "", "ios_interstitial_id": "",
                         "ios_rewarded_id": ""},
    "testNetwork": {"loadDelay": 1, "rewardedSeconds": 2, "interstitialSeconds": 2,
                    "rewardType": "coins", "rewardAmount": 10}})";

  void SetUp() override {
    alertPart = PartFile("AlertPanel");
    adsPart = PartFile("Ads");
    // The dialog's texts name the theme's sizes and faces: the temporary asset folder carries them.
    engine::files::WriteAtomic(assets.File("Settings/Theme.json"),
                               engine::files::ReadText(testsupport::AssetDir() + "/Settings/Theme.json"));
    std::filesystem::create_directory_symlink(testsupport::AssetDir() + "/Fonts", assets.File("Fonts"));
    engine::Paths::SetAssetDir(assets.Path());
    engine::SceneManager::Reset();
    engine::Time::Reset();
    engine::ui::ClearHandlers();
    // A fixed answer keeps the results independent of the connection of the machine running the
    // tests.
    engine::NetworkStatus::SetOverride(engine::Reachability::ViaLocalArea);
    options.ads = {};
    ResetNetwork();
    // Registered here with default options for the test that loads the scene without Load; Load
    // registers again with the test's own options.
    slimetoy::RegisterAppComponents(engine::ComponentRegistry::Instance());
    // The builder captures the fixture and runs at every load of the scene, so both part files
    // must have been read by then.
    engine::SceneManager::RegisterScene("Ads", [this](engine::Scene& s) { BuildScene(s); });
  }
  // Puts the process-wide state back for the tests that follow: the network leaves the stepped
  // clock and takes default settings again, and nullopt lifts the reachability override.
  void TearDown() override {
    engine::SceneManager::Reset();
    Net().Shutdown();
    Net().SetSteppedClock(false);
    Net().Configure({});
    engine::NetworkStatus::SetOverride(std::nullopt);
    options.ads = {};
    engine::Paths::SetAssetDir("");
  }

  void BuildScene(engine::Scene& s) {
    s.CreateNode("Initialization").AddComponent<slimetoy::Initialization>().SetOrder(-1000);
    engine::SceneNode& canvas = s.CreateNode("Canvas");
    canvas.AddComponent<engine::ui::Canvas>();
    engine::SceneNode& dialogs = canvas.CreateChild("PopUpDialog");
    dialogs.AddComponent<engine::ui::RectTransform>().StretchToParent();
    engine::BuildNode(s, alertPart, &dialogs);
    // Built without a parent, so the manager's node is a root of the scene, which it must be to
    // survive a scene load. The alert part goes below the canvas, where FindInCanvas looks for it.
    engine::BuildNode(s, adsPart);
  }

  // Writes the settings and loads the scene; the manager starts in the first frame.
  void Load() {
    // Has to come before the scene is built: the options given here are the ones its manager gets.
    slimetoy::RegisterAppComponents(engine::ComponentRegistry::Instance(), options);
    engine::files::WriteAtomic(assets.File("Settings/Ads.json"), settingsFile);
    engine::SceneManager::LoadScene("Ads");
    // LoadScene only asks for the change and Tick carries it out. On return the manager exists and
    // has read its settings, but it requests no adverts until a frame runs.
    engine::SceneManager::Tick();
  }
  // Dereferences the instance unchecked, so call it only once a scene with the manager has been
  // loaded.
  AdManager& Ads() { return *AdManager::Instance(); }
  slimetoy::AppOptions options;  // the command line's, given to the managers Load makes
  // Looks the panel up on every call instead of keeping a pointer, so it also finds the new panel
  // after a scene reload.
  engine::SceneNode* Alert() { return slimetoy::CommonUtils::FindInCanvas("AlertPanel"); }
  std::string AlertText() {
    return slimetoy::CommonUtils::FindInCanvas("AlertMessage")->GetComponent<engine::ui::Text>()->text;
  }
  bool AlertShowing() { return Alert()->ActiveSelf(); }

  testsupport::TempDir assets;
  nlohmann::json alertPart, adsPart;
  // Captures from the fixture's construction on, so the counts in a test cover everything since
  // before SetUp, start-up requests included.
  engine::LogCapture log;
};

TEST_F(AdManagerTest, StartUpReadsTheIdsFromTheSettingsFileAndRequestsOneAdvertOfEachKind) {
  Load();
  ASSERT_NE(AdManager::Instance(), nullptr);
  EXPECT_EQ(AdManager::ExternalSettings::android_app_id, "app-1");
  EXPECT_EQ(AdManager::ExternalSettings::android_interstitial_id, "inter-1");
  EXPECT_EQ(AdManager::ExternalSettings::android_rewarded_id, "video-1");
  EXPECT_EQ(AdManager::ExternalSettings::ios_app_id, "");
  EXPECT_EQ(Ads().rewardBasedVideo, nullptr);  // start-up waits for the first frame
  Frame();
  EXPECT_EQ(Net().AppId(), "app-1");
  // Despite its name the field holds the earliest time the next interstitial may show, not the
  // time of the last one. Start-up sets it too, so the first must wait 30 s.
  EXPECT_FLOAT_EQ(Ads().lastIntAdTime, engine::Time::Now() + 30);
  EXPECT_EQ(Ads().rewardBasedVideo, &Net().RewardedVideo());
  ASSERT_NE(Ads().interstitial, nullptr);
  EXPECT_EQ(Ads().interstitial->AdUnitId(), "inter-1");
  EXPECT_TRUE(log.Has(LogLevel::Info, "rewarded video requested for ad unit \"video-1\""));
  EXPECT_EQ(log.Count(LogLevel::Info, kRequestInterstitial), 1);
  // 60 frames of 1/30 s make 2 s, well past the load delay of 1 s.
  Frames(60);
  EXPECT_TRUE(Ads().VideoAdLoaded());
  EXPECT_TRUE(Ads().interstitial->IsLoaded());
  EXPECT_EQ(log.Count(LogLevel::Info, kLoadedLog), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, kRequestVideo), 1);
  EXPECT_FALSE(log.Has(LogLevel::Warning, ""));
  EXPECT_FALSE(log.Has(LogLevel::Error, ""));
}

TEST_F(AdManagerTest, InterstitialsKeepThirtySecondsOfEngineTimeApartCountedFromEachAttempt) {
  Load();
  Frame();
  const float start = engine::Time::Now();
  RunUntil(start + 10);
  Ads().ShowInterstitial();
  EXPECT_EQ(Advert(), nullptr);
  EXPECT_FLOAT_EQ(Ads().lastIntAdTime, start + 30);  // a refused attempt does not push the gap

  RunUntil(start + 30);
  Ads().ShowInterstitial();
  ASSERT_NE(Advert(), nullptr);
  const float shownAt = engine::Time::Now();
  EXPECT_FLOAT_EQ(Ads().lastIntAdTime, shownAt + 30);
  Frames(3);
  Press("AdvertClose");
  // The three frames above put the clock 0.1 s off the quarter-second steps, so this run ends 29.1
  // s after the show and the next one at 30.1 s, one on each side of the limit.
  RunUntil(shownAt + 29);  // loaded again long since, but too early
  // Shows that the refusal below comes from the time gap and not from a missing advert.
  ASSERT_TRUE(Ads().interstitial->IsLoaded());
  Ads().ShowInterstitial();
  EXPECT_EQ(Advert(), nullptr);
  RunUntil(shownAt + 30);
  Ads().ShowInterstitial();
  EXPECT_NE(Advert(), nullptr);
}

TEST_F(AdManagerTest, AnInterstitialAttemptWithNothingLoadedStillPushesTheNextAllowedTime) {
  settingsFile = R"({"ExternalSettings": {"android_app_id": "a", "android_interstitial_id": "i",
                     "android_rewarded_id": "v"}, "testNetwork": {"failLoads": true}})";
  Load();
  Frame();
  const float start = engine::Time::Now();
  RunUntil(start + 31);
  Ads().ShowInterstitial();
  EXPECT_EQ(Advert(), nullptr);
  const float attempt = engine::Time::Now();
  EXPECT_FLOAT_EQ(Ads().lastIntAdTime, attempt + 30);
  RunUntil(attempt + 20);
  Ads().ShowInterstitial();
  EXPECT_FLOAT_EQ(Ads().lastIntAdTime, attempt + 30);
  // One failure in all: only the start-up request was made, and neither attempt to show brought
  // another.
  EXPECT_EQ(log.Count(LogLevel::Info, "Interstitial_OnAdFailedToLoad event received with message: No fill"), 1);
}

TEST_F(AdManagerTest, OfferingAVideoOfflineShowsTheConnectionMessageAndNeverCallsBack) {
  Load();
  Frames(40);
  // With a video ready, the message below can only come from the lost connection.
  ASSERT_TRUE(Ads().VideoAdLoaded());
  engine::NetworkStatus::SetOverride(engine::Reachability::NotReachable);
  EXPECT_FALSE(AdManager::IsInternetConnection());
  int calls = 0;
  Ads().ShowRewardVideo([&](bool) { ++calls; });
  EXPECT_TRUE(AlertShowing());
  EXPECT_EQ(AlertText(), "You must connect to \na Wi-Fi or cellular data \nnetwork to watch videos.");
  EXPECT_FALSE(Ads()._success);
  EXPECT_FALSE(log.Has(LogLevel::Info, "Trying to show video ad"));
  // Four seconds, twice the length of a video's countdown, so a late callback would be seen.
  Frames(120);
  EXPECT_EQ(Advert(), nullptr);
  EXPECT_EQ(calls, 0);
  // The alert's OK button hides it again.
  engine::SceneNode* ok = slimetoy::CommonUtils::FindInCanvas("AlertOkButton");
  ASSERT_NE(ok, nullptr);
  ok->GetComponent<engine::ui::Button>()->Click();
  EXPECT_FALSE(AlertShowing());
}

TEST_F(AdManagerTest, AWatchedVideoCallsBackOnceWithTrueOnTheMainThreadAndBringsExactlyOneNewRequest) {
  Load();
  Frames(40);
  std::vector<bool> calls;
  std::vector<std::thread::id> threads;
  Ads().ShowRewardVideo([&](bool granted) {
    calls.push_back(granted);
    threads.push_back(std::this_thread::get_id());
  });
  EXPECT_TRUE(log.Has(LogLevel::Info, "Trying to show video ad. Is ad loaded: True"));
  ASSERT_NE(Advert(), nullptr);
  EXPECT_FALSE(AlertShowing());
  Frames(70);  // past the 2 s countdown
  EXPECT_EQ(calls, std::vector<bool>{true});
  EXPECT_EQ(threads.front(), std::this_thread::get_id());
  EXPECT_TRUE(log.Has(LogLevel::Info, "HandleRewardBasedVideoRewarded event received for 10 coins"));
  // The flag is raised by an offer and lowered by the reward, so it tells whether a callback is
  // still owed.
  EXPECT_FALSE(Ads()._success);

  // A stray second reward without a new offer calls nothing.
  Ads().rewardBasedVideo->onRewarded.Invoke({"coins", 10});
  // Events wait in the manager's queue until a frame drains it; without this frame the count below
  // would prove nothing.
  Frame();
  EXPECT_EQ(calls.size(), 1u);

  const int requests = log.Count(LogLevel::Info, kRequestVideo);
  Press("AdvertClose");
  Frames(2);
  EXPECT_EQ(log.Count(LogLevel::Info, "HandleRewardBasedVideoClosed event received"), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, kRequestVideo), requests + 1);
  // Two seconds cover the new video's load as well, so a further request set off by the load event
  // would be counted.
  Frames(60);
  EXPECT_EQ(log.Count(LogLevel::Info, kRequestVideo), requests + 1);
  EXPECT_TRUE(Ads().VideoAdLoaded());
}

TEST_F(AdManagerTest, AVideoClosedBeforeTheRewardCallsNothingAndTheNextOfferReplacesTheCallback) {
  Load();
  Frames(40);
  int first = 0, second = 0;
  Ads().ShowRewardVideo([&](bool) { ++first; });
  // A third of a second into the 2 s countdown, so closing has to be confirmed with a second
  // button.
  Frames(10);
  Press("AdvertClose");
  Press("AdvertCloseAnyway");
  Frames(40);  // a new video loads
  EXPECT_EQ(first, 0);
  EXPECT_TRUE(Ads()._success);  // kept until the next offer
  Ads().ShowRewardVideo([&](bool) { ++second; });
  Frames(70);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(AdManagerTest, EachClosedAdvertBringsExactlyOneNewRequestOfItsKindHoweverManyWereShown) {
  Load();
  Frames(40);
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    Ads().ShowRewardVideo([](bool) {});
    Frames(3);
    Press("AdvertClose");
    Press("AdvertCloseAnyway");
    Frames(40);
    // Start-up made the first request, so round 1 ends with 2 and round 3 with 4. Handlers added
    // again at each show would make the count grow faster.
    EXPECT_EQ(log.Count(LogLevel::Info, kRequestVideo), 1 + round);
    RunUntil(engine::Time::Now() + 31);
    Ads().ShowInterstitial();
    Frames(3);
    Press("AdvertClose");
    Frames(40);
    EXPECT_EQ(log.Count(LogLevel::Info, kRequestInterstitial), 1 + round);
  }
  EXPECT_EQ(log.Count(LogLevel::Info, "the request is ignored"), 0);
}

TEST_F(AdManagerTest, AFailedLoadIsNotRetriedAndEveryLaterOfferSaysNoVideos) {
  settingsFile = R"({"ExternalSettings": {"android_app_id": "a", "android_interstitial_id": "i",
                     "android_rewarded_id": "v"}, "testNetwork": {"failLoads": true, "loadDelay": 0.5}})";
  Load();
  // Ten seconds against a load delay of 0.5 s, ample time for a retry to show up in the count.
  Frames(300);
  EXPECT_TRUE(log.Has(LogLevel::Info,
                      "HandleRewardBasedVideoFailedToLoad event received with message: No fill: the test network"));
  EXPECT_EQ(log.Count(LogLevel::Info, kRequestVideo), 1);
  int calls = 0;
  for (int i = 0; i < 2; ++i) {
    Ads().ShowRewardVideo([&](bool) { ++calls; });
    EXPECT_TRUE(AlertShowing());
    EXPECT_EQ(AlertText(), "No Videos Available!");
    // Hides the panel so that the second offer has to bring it up again itself.
    Ads().CloseAlert();
    Frames(60);
  }
  EXPECT_EQ(log.Count(LogLevel::Info, "Trying to show video ad. Is ad loaded: False"), 2);
  EXPECT_EQ(log.Count(LogLevel::Info, kRequestVideo), 1);
  EXPECT_EQ(calls, 0);
}

TEST_F(AdManagerTest, EventsRaisedOnTheNetworksThreadReachTheHandlersOnlyWhenAFrameDrainsThem) {
  Load();
  Frame();
  std::thread::id raisedOn;
  // This listener sits on the network's event directly and runs on the raising thread, while the
  // manager's handler only logs once its queue is drained.
  const engine::ListenerId id =
      Ads().rewardBasedVideo->onLoaded.AddListener([&] { raisedOn = std::this_thread::get_id(); });
  Net().AdvanceClock(1.5);  // the answer is raised now, outside any frame
  // A default id would mean the listener never ran, and the next check would then pass for the
  // wrong reason.
  EXPECT_NE(raisedOn, std::thread::id{});
  EXPECT_NE(raisedOn, std::this_thread::get_id());
  EXPECT_FALSE(log.Has(LogLevel::Info, kLoadedLog));  // waits in the manager's queue
  // The parts of Frame without AdvanceClock, so the log line can only come from the event already
  // queued.
  engine::Time::BeginFrame(1.0f / 30);
  engine::SceneManager::ActiveScene().Frame();
  EXPECT_EQ(log.Count(LogLevel::Info, kLoadedLog), 1);
  Ads().rewardBasedVideo->onLoaded.RemoveListener(id);

  // The same from a thread of the test's own, as an outside SDK may do.
  std::thread([&] { Ads().rewardBasedVideo->onOpening.Invoke(); }).join();
  // The join means the event has been raised in full by now, so the missing log line shows that it
  // was queued.
  EXPECT_FALSE(log.Has(LogLevel::Info, "HandleRewardBasedVideoOpened event received"));
  Frame();
  EXPECT_TRUE(log.Has(LogLevel::Info, "HandleRewardBasedVideoOpened event received"));
}

TEST_F(AdManagerTest, TheManagerSurvivesASceneLoadAndTheNewScenesManagerDestroysItsOwnNode) {
  Load();
  Frames(40);
  AdManager* first = AdManager::Instance();
  engine::SceneManager::LoadScene("Ads");
  // The scene changes at the end of this frame; the frames after it let the new scene's manager
  // start and remove itself.
  Frame();
  Frames(2);
  EXPECT_EQ(AdManager::Instance(), first);
  int managers = 0;
  for (engine::SceneNode* root : engine::SceneManager::ActiveScene().Roots())
    managers += root->GetComponent<AdManager>() != nullptr;
  EXPECT_EQ(managers, 1);
  EXPECT_EQ(log.Count(LogLevel::Info, kRequestVideo), 1);  // no second start-up
  // It still works, with the new scene's alert panel.
  engine::NetworkStatus::SetOverride(engine::Reachability::NotReachable);
  first->ShowRewardVideo([](bool) {});
  EXPECT_TRUE(AlertShowing());
  // The manager that destroyed itself must not take the shared handler name with it, or the
  // alert's button would stop working.
  EXPECT_TRUE(engine::ui::HasHandler("AdManager.CloseAlert"));
}

TEST_F(AdManagerTest, TheCommandLineOverridesTheSettingsFile) {
  options.ads.failLoads = true;
  options.ads.countdownSeconds = 7;
  Load();
  EXPECT_TRUE(Net().Settings().failLoads);
  EXPECT_EQ(Net().Settings().rewardedSeconds, 7);
  // One option replaces both countdowns, which the settings file puts at 2 s.
  EXPECT_EQ(Net().Settings().interstitialSeconds, 7);
  engine::SceneManager::Reset();  // a fresh start with other options
  engine::SceneManager::RegisterScene("Ads", [this](engine::Scene& s) { BuildScene(s); });
  options.ads = {};
  options.ads.offline = true;
  Load();
  EXPECT_TRUE(Net().Settings().offline);
  // The offline option wins over the reachable network that SetUp pretends.
  EXPECT_FALSE(AdManager::IsInternetConnection());
}

TEST_F(AdManagerTest, WithoutItsSettingsFileTheManagerSaysSoAndNoAdvertLoads) {
  engine::SceneManager::LoadScene("Ads");  // no Settings/Ads.json written
  engine::SceneManager::Tick();
  EXPECT_TRUE(log.Has(LogLevel::Error, "cannot use the ad settings"));
  EXPECT_EQ(AdManager::ExternalSettings::android_rewarded_id, "");
  Frames(40);
  EXPECT_FALSE(Ads().VideoAdLoaded());
  EXPECT_TRUE(log.Has(LogLevel::Info, "HandleRewardBasedVideoFailedToLoad event received with message: Not initialised"));
}

// The main scene includes the two parts where they belong: the manager among
// its roots, the alert as the last of the pop-up dialogs (drawn over the others).
TEST(AdScenePartsTest, TheMainSceneIncludesThePartFilesWhereTheyBelong) {
  const nlohmann::json scene =
      nlohmann::json::parse(engine::files::ReadText(testsupport::AssetDir() + "/Scenes/GameScene.scene.json"));
  // The braces make an object with this single member. The comparison below is exact, so an
  // include entry with further keys would not be counted.
  const nlohmann::json ads = {{"include", "Scenes/Parts/Ads"}};
  const nlohmann::json alert = {{"include", "Scenes/Parts/AlertPanel"}};
  int managers = 0, alerts = 0;
  const nlohmann::json* popUps = nullptr;
  // A std::function because the lambda calls itself by name. `root` is true for the scene's
  // top-level nodes only, and `popUps` points into `scene`, which outlives the walk.
  std::function<void(const nlohmann::json&, bool)> walk = [&](const nlohmann::json& nodes, bool root) {
    for (const nlohmann::json& n : nodes) {
      managers += n == ads ? 1 : 0;
      alerts += n == alert ? 1 : 0;
      EXPECT_TRUE(n != ads || root) << "the manager's node must be a root to outlive the scene";
      if (n.value("name", "") == "PopUpDialog") popUps = &n;
      if (n.contains("children")) walk(n["children"], false);
    }
  };
  walk(scene["nodes"], true);
  EXPECT_EQ(managers, 1);
  EXPECT_EQ(alerts, 1);
  ASSERT_NE(popUps, nullptr);
  // The const operator[] below must not be given a missing key, so its presence is asserted first.
  ASSERT_TRUE(popUps->contains("children"));
  EXPECT_EQ((*popUps)["children"].back(), alert);
}

}  // namespace
