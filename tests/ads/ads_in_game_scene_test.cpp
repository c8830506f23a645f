// Adverts in the real main scene, headless through EGL: the advert drawn over
// everything (busy panel and dialogs included) and taking every touch, closed
// with real clicks, the reward reaching the caller, and the alert panel of
// the scene dismissed with its button.
#include <gtest/gtest.h>

#include <string>

#include "ads/AdManager.h"
#include "engine/ads/TestAdvertView.h"
#include "engine/platform/NetworkStatus.h"
#include "engine/ui/Text.h"
#include "tests/ads/AdTestSupport.h"
#include "tests/app/GameSceneRun.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using engine::LogLevel;
using slimetoy::AdManager;

class AdsInGameScene : public apptest::GameSceneRun {
 protected:
  void BeforeLoad() override {
    MarkFirstRunDone();
    adtest::Net().Shutdown();
    engine::NetworkStatus::SetOverride(engine::Reachability::ViaLocalArea);
    options.ads = {};
    options.ads.countdownSeconds = 2;
  }
  void TearDown() override {
    apptest::GameSceneRun::TearDown();
    adtest::Net().Shutdown();
    engine::NetworkStatus::SetOverride(std::nullopt);
    options.ads = {};
  }
  AdManager& Ads() { return *AdManager::Instance(); }
  static engine::Rgba32 Px(const engine::Texture2D& t, int x, int y) { return uitest::Px(t, x, y); }
};

TEST_F(AdsInGameScene, TheRewardedAdvertCoversTheBusyPanelAndDialogsTakesTouchesAndRewardsTheCaller) {
  Frames(40);  // the video has loaded
  ASSERT_TRUE(Ads().VideoAdLoaded());
  Slime().BusyPanelShow(true);
  slimetoy::CommonUtils::FindInCanvas("AlertPanel")->SetActive(true);  // a dialog up as well
  int rewards = 0;
  Ads().ShowRewardVideo([&](bool granted) { rewards += granted; });
  Play(R"({"steps": [{"wait": 3},
                     {"down": 0, "slime": [1, 1]}, {"move": 0, "slime": [-1, -1], "frames": 8}, {"up": 0},
                     {"wait": 2}]})");
  EXPECT_FALSE(Sim().UserPulled()) << "the drag went to the advert, not the slime";
  auto pic = Picture();
  uitest::MaybeSave(*pic, "ads_rewarded_over_everything");
  // The backdrop's dark purple in the corners, the white card in the middle.
  for (auto [x, y] : {std::pair{5, 5}, std::pair{534, 5}, std::pair{5, 800}}) {
    engine::Rgba32 c = Px(*pic, x, y);
    EXPECT_LT(c.g, 90) << x << ", " << y;
    EXPECT_GT(c.b, c.g) << x << ", " << y;
  }
  engine::Rgba32 card = Px(*pic, 60, 300);
  EXPECT_GT(card.r, 240);
  EXPECT_GT(card.g, 240);

  Frames(60);  // the 2 s countdown ends
  EXPECT_EQ(rewards, 1);
  Play(R"({"steps": [{"click": "AdvertClose"}, {"wait": 3}]})");
  EXPECT_EQ(adtest::Advert(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Info, "HandleRewardBasedVideoClosed event received"), 1);
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdsInGameScene, ClosingEarlyWithRealClicksGrantsNothing) {
  Frames(40);
  int rewards = 0;
  Ads().ShowRewardVideo([&](bool) { ++rewards; });
  Play(R"({"steps": [{"wait": 5}, {"click": "AdvertClose"}, {"wait": 2}]})");
  ASSERT_NE(adtest::Advert(), nullptr);
  EXPECT_TRUE(adtest::Advert()->IsAsking());
  auto asking = Picture();
  uitest::MaybeSave(*asking, "ads_close_early_question");
  Play(R"({"steps": [{"click": "AdvertCloseAnyway"}, {"wait": 90}]})");
  EXPECT_EQ(adtest::Advert(), nullptr);
  EXPECT_EQ(rewards, 0);
  EXPECT_FALSE(log.Has(LogLevel::Info, "HandleRewardBasedVideoRewarded"));
}

TEST_F(AdsInGameScene, OfflineTheAlertSaysSoAndItsButtonDismissesIt) {
  Frames(5);
  engine::NetworkStatus::SetOverride(engine::Reachability::NotReachable);
  Ads().ShowRewardVideo([](bool) {});
  engine::SceneNode* alert = slimetoy::CommonUtils::FindInCanvas("AlertPanel");
  ASSERT_TRUE(alert->ActiveInHierarchy());
  EXPECT_EQ(alert->Parent()->Name(), "PopUpDialog");
  Frames(2);
  auto pic = Picture();
  uitest::MaybeSave(*pic, "ads_offline_alert");
  Play(R"({"steps": [{"click": "AlertOkButton"}, {"wait": 2}]})");
  EXPECT_FALSE(alert->ActiveSelf());
  // The shell's CloseAllDialogs closes it like any pop-up dialog.
  Ads().ShowRewardVideo([](bool) {});
  Slime().CloseAllDialogs();
  EXPECT_FALSE(alert->ActiveSelf());
}

}  // namespace
