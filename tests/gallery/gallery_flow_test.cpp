// The gallery as a user works it, with real clicks and drags through the
// event system in the real main scene: switching tabs, opening a slime from
// each tab, unlocking a locked slime with the test ad network's rewarded
// video, deleting a user slime through the confirmation, scrolling.
#include <gtest/gtest.h>

#include <optional>
#include <variant>
#include <string>

#include "ads/AdManager.h"
#include "create/DataCreator.h"
#include "engine/core/Prefs.h"
#include "engine/core/PrefsFile.h"
#include "engine/platform/NetworkStatus.h"
#include "engine/ui/Image.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sparkle.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "gallery/GalleryBar.h"
#include "tests/ads/AdTestSupport.h"
#include "tests/gallery/GalleryScene.h"

namespace {

using engine::LogLevel;
using gallerytest::Group;
using slimetoy::AppState;
using slimetoy::CommonUtils;

// Runs each test against the real scene with a test ad network and a forced network state. Both
// outlive a single scene, so the fixture resets them before loading and again after teardown. A
// test fills `userSlimes` first, then calls `Load`, then `OpenGallery`, because the slimes are
// written to disk during the load.
class GalleryFlow : public gallerytest::GalleryScene {
 protected:
  void BeforeLoad() override {
    // The base step comes first: it marks the first run done, so that the menu shows, and lays the
    // user slimes into the data folder.
    GalleryScene::BeforeLoad();
    adtest::Net().Shutdown();
    engine::NetworkStatus::SetOverride(engine::Reachability::ViaLocalArea);
    // Resetting the whole struct before setting the countdown keeps other ad options from leaking
    // in from an earlier test. One second keeps the rewarded video short enough to wait out in
    // frames.
    options.ads = {};
    options.ads.countdownSeconds = 1;
  }
  void TearDown() override {
    GalleryScene::TearDown();
    adtest::Net().Shutdown();
    engine::NetworkStatus::SetOverride(std::nullopt);
    options.ads = {};
  }
  void OpenGallery() {
    Play(R"({"steps": [{"wait": 2}, {"click": "GalleryButton"}, {"wait": 3}]})");
    // A failed ASSERT in a helper returns from the helper only; the calling test runs on.
    ASSERT_TRUE(Gallery().IsGalleryActive());
  }
  // The name is pasted into the JSON unescaped, so it must hold no quotes or backslashes. The
  // closing wait gives the click's effects time to finish before the caller checks them.
  void Click(const std::string& node) { Play(R"({"steps": [{"click": ")" + node + R"("}, {"wait": 3}]})"); }
  // The lookup result is dereferenced unchecked, so `name` must be a toggle under the selection
  // panel, such as "User" or "Default".
  engine::ui::Toggle& Tab(const char* name) {
    return *CommonUtils::DeepChild<engine::ui::Toggle>(Gallery().selectionPanel, name);
  }
};

TEST_F(GalleryFlow, TabsSwitchWithTheirTogglesAndTheBarPaintsTheChosenOne) {
  // An empty `copyOf` writes junk bytes, which is enough here: the row is listed but never opened.
  userSlimes = {{"_custom_one", "", 0}};
  Load();
  OpenGallery();
  EXPECT_TRUE(Gallery().Tabs.at(Group::Default)->ActiveSelf());
  EXPECT_FALSE(Gallery().Tabs.at(Group::User)->ActiveSelf());
  Click("User");
  EXPECT_EQ(Gallery().activeGroup, Group::User);
  EXPECT_FALSE(Gallery().Tabs.at(Group::Default)->ActiveSelf());
  EXPECT_TRUE(Gallery().Tabs.at(Group::User)->ActiveSelf());
  EXPECT_TRUE(Tab("User").isOn());
  EXPECT_FALSE(Tab("Default").isOn());
  const slimetoy::GalleryBar& bar = *slimetoy::GalleryBar::Instance();
  auto checkmark = [](engine::ui::Toggle& t) { return t.Node().Find("Checkmark")->GetComponent<engine::ui::Image>(); };
  auto label = [](engine::ui::Toggle& t) { return t.Node().Find("Label")->GetComponent<engine::ui::Text>(); };
  EXPECT_EQ(checkmark(Tab("User"))->sprite, bar.onSprite);
  EXPECT_EQ(checkmark(Tab("Default"))->sprite, bar.offSprite);
  EXPECT_EQ(label(Tab("User"))->color, bar.TextColor);
  EXPECT_EQ(label(Tab("Default"))->color, bar.TextDisableColor);
  Click("Default");
  EXPECT_EQ(Gallery().activeGroup, Group::Default);
  EXPECT_EQ(checkmark(Tab("Default"))->sprite, bar.onSprite);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning, "No handler registered"), 0);
}

TEST_F(GalleryFlow, ATapOpensTheSlimeFromEitherTabAndClosesTheGallery) {
  // A real copy of Slime7, because this user slime has to load when it is tapped.
  userSlimes = {{"_custom_mine", "Slime7", 0}};
  Load();
  OpenGallery();
  Click("AlbumRow Slime2");
  Frames(3);
  EXPECT_FALSE(Gallery().IsGalleryActive());
  EXPECT_EQ(Slime().GetAppState(), AppState::Play);
  EXPECT_EQ(engine::Prefs::GetString("slimeName", ""), "Slime2");
  // The full path is matched to prove which folder was read: the shipped assets here, the user
  // data folder for the second slime.
  EXPECT_EQ(log.Count(LogLevel::Info, "Loading slime data from: " + testsupport::AssetDir() + "/Slimes/Slime2.sdata"), 1);

  OpenGallery();
  Click("User");
  Click("AlbumRow _custom_mine");
  Frames(3);
  EXPECT_FALSE(Gallery().IsGalleryActive());
  EXPECT_EQ(engine::Prefs::GetString("slimeName", ""), "_custom_mine");
  EXPECT_EQ(log.Count(LogLevel::Info, "Loading slime data from: " + data.Path() + "/Slimes/_custom_mine.sdata"), 1);
  EXPECT_FALSE(log.Has(LogLevel::Warning, "Unable to load slime"));
}

// Slime31 ships locked: a tap offers the video instead of the slime, the
// reward unlocks it for good (written to disk at once), the next tap opens it.
TEST_F(GalleryFlow, ALockedRowOffersAVideoAndTheRewardUnlocksItForGood) {
  Load();
  Frames(40);  // the video has loaded
  OpenGallery();
  // Each `Row` call scrolls its slime into view and the list reuses its nodes, so the result is
  // used at once and not kept.
  ASSERT_TRUE(LockShown(Row(Group::Default, "Slime31")));
  EXPECT_FALSE(LockShown(Row(Group::Default, "Slime2")));
  Click("AlbumRow Slime31");
  ASSERT_NE(adtest::Advert(), nullptr) << "the video shows";
  EXPECT_EQ(Slime().GetAppState(), AppState::Select) << "the slime did not open";
  EXPECT_FALSE(log.Has(LogLevel::Info, "Slimes/Slime31.sdata"));
  Frames(45);  // the 1 s countdown, then the reward
  // The fallback of -1 differs from the unlocked value 1, so a key that was never written cannot
  // pass.
  EXPECT_EQ(engine::Prefs::GetInt("SlimeUnlockedSlime31", -1), 1);
  // Reads the file itself, since `Prefs` could answer from memory before anything reached the
  // disk.
  const engine::PrefsFileContents saved = engine::ReadPrefsFile(engine::files::ReadText(data.File("prefs.json")));
  ASSERT_TRUE(saved.values.contains("SlimeUnlockedSlime31")) << "saved at once";
  EXPECT_EQ(std::get<int>(saved.values.at("SlimeUnlockedSlime31")), 1);
  // The celebration waits for the advert to go: a sparkle on the row's icon, not started yet.
  engine::SceneNode* sparkle = CommonUtils::FindDeepChild(Row(Group::Default, "Slime31"), engine::ui::Sparkle::kNodeName);
  ASSERT_NE(sparkle, nullptr);
  EXPECT_EQ(sparkle->Parent(), Row(Group::Default, "Slime31")->Child(0));
  EXPECT_FALSE(sparkle->GetComponent<engine::ui::Sparkle>()->Started());
  engine::AudioSource* unlock = engine::SceneManager::ActiveScene().FindNode("UnlockSound", true)->GetComponent<engine::AudioSource>();
  EXPECT_FALSE(unlock->isPlaying());
  Click("AdvertClose");
  EXPECT_EQ(adtest::Advert(), nullptr);
  EXPECT_TRUE(Gallery().IsGalleryActive());
  EXPECT_FALSE(LockShown(Row(Group::Default, "Slime31"))) << "the rebuilt row is open";
  // This is the node found before the advert closed, so the check also requires the sparkle to
  // survive the row's rebuild.
  ASSERT_TRUE(sparkle->GetComponent<engine::ui::Sparkle>()->Started()) << "seen now: it bursts";
  EXPECT_TRUE(unlock->isPlaying()) << "with the unlock sound";
  Frames(30);
  // Looked up afresh by name, because the old pointer must not be used once the node is gone.
  EXPECT_EQ(CommonUtils::FindDeepChild(Row(Group::Default, "Slime31"), engine::ui::Sparkle::kNodeName), nullptr)
      << "gone within a second";

  Click("AlbumRow Slime31");
  Frames(3);
  EXPECT_EQ(Slime().GetAppState(), AppState::Play);
  EXPECT_TRUE(log.Has(LogLevel::Info, "Slimes/Slime31.sdata"));
  // Still one reward after two taps: the second tap opened the slime without another video.
  EXPECT_EQ(log.Count(LogLevel::Info, "HandleRewardBasedVideoRewarded"), 1);
}

TEST_F(GalleryFlow, ThePlusOfTheEmptyTabOpensTheWorkshopAndItsCancelComesBack) {
  Load();
  OpenGallery();
  Click("User");
  // No user slimes were laid down, so the User tab is empty and shows its own create button.
  ASSERT_TRUE(CommonUtils::FindInCanvas("EmptyUserCreateButton")->ActiveInHierarchy());
  Click("EmptyUserCreateButton");
  slimetoy::DataCreator& workshop = *slimetoy::DataCreator::Instance();
  EXPECT_EQ(workshop.state, slimetoy::DataCreator::State::ProtoSelect);
  EXPECT_TRUE(CommonUtils::FindInCanvas("CreateProtoPanel")->ActiveInHierarchy());
  EXPECT_FALSE(Gallery().IsGalleryActive());
  // Cancelled, the workshop goes back to where it was opened: the gallery.
  Play(R"({"steps": [{"click": "CreateCancelButton"}, {"wait": 2}, {"click": "CancelYesButton"}, {"wait": 5}]})");
  EXPECT_EQ(workshop.state, slimetoy::DataCreator::State::Inactive);
  EXPECT_TRUE(Gallery().IsGalleryActive());
  EXPECT_EQ(Slime().GetAppState(), AppState::Select);
}

TEST_F(GalleryFlow, DeletingAUserSlimeAsksFirstAndKeepKeepsIt) {
  // User rows run oldest first, so the 60-second-old slime comes before the 30-second-old one and
  // `_custom_gone` is the second row.
  userSlimes = {{"_custom_keep", "Slime3", 60}, {"_custom_gone", "Slime4", 30}};
  Load();
  OpenGallery();
  Click("User");
  const std::string gone = data.File("Slimes/_custom_gone.sdata");
  // The second row's delete badge; "Keep" leaves everything as it was.
  engine::SceneNode* badge = Row(Group::User, "_custom_gone")->Child(1);
  // Clicks find their target by name, so a unique name makes them hit this row's badge and not
  // another row's.
  badge->SetName("TheBadge");
  Click("TheBadge");
  ASSERT_TRUE(Slime().DeletePanel->ActiveSelf());
  EXPECT_NE(CommonUtils::DeepChild<engine::ui::RawImage>(Slime().DeletePanel, "DeleteImage")->texture, nullptr);
  Click("NoButton");
  EXPECT_FALSE(Slime().DeletePanel->ActiveSelf());
  EXPECT_TRUE(engine::files::Exists(gone));
  EXPECT_EQ(Rows(Group::User).size(), 2u);

  // Works only because "Keep" left the renamed badge node in place.
  Click("TheBadge");
  Click("YesButton");
  EXPECT_FALSE(engine::files::Exists(gone));
  EXPECT_FALSE(engine::files::Exists(data.File("Icons/_custom_gone.jpg")));
  EXPECT_TRUE(engine::files::Exists(data.File("Slimes/_custom_keep.sdata")));
  EXPECT_TRUE(Gallery().IsGalleryActive());
  EXPECT_EQ(Gallery().activeGroup, Group::User) << "the user stays on their tab";
  // ASSERT rather than EXPECT, as the next lines index element 0.
  ASSERT_EQ(Rows(Group::User).size(), 1u);
  EXPECT_EQ(Rows(Group::User)[0]->Name(), "AlbumRow _custom_keep");
  // The 40 shipped rows take 1 to 40, so the first user row is 41.
  EXPECT_EQ(Number(Rows(Group::User)[0]), "41");
  EXPECT_FALSE(Gallery().nameToSlimeDict.contains("_custom_gone"));
}

// A quick drag up the list scrolls it and lets it glide on after the finger
// lifts; a drag never taps the row it started on.
TEST_F(GalleryFlow, ADragScrollsTheListWithInertiaAndOpensNothing) {
  Load();
  OpenGallery();
  // Loading the scene opens a slime and logs it; clearing the log makes the last check cover the
  // drag alone.
  log.Clear();
  // A reference to the live transform, so each later read of `anchoredPosition` sees the current
  // scroll offset.
  auto& content = *Gallery().GroupScroller(Group::Default)->Node().GetComponent<engine::ui::RectTransform>();
  EXPECT_FLOAT_EQ(content.anchoredPosition.y, 0);
  // Screen y grows upwards, so 200 to 600 is an upward drag of 400 pixels in 6 frames. The finger
  // lifts with no wait in between, since a pause could use up the speed the glide needs.
  Play(R"({"steps": [{"down": 0, "screen": [270, 200]}, {"move": 0, "screen": [270, 600], "frames": 6},
                     {"up": 0}]})");
  const float released = content.anchoredPosition.y;
  // Well under the 400 pixels dragged, so the check does not depend on the exact distance.
  EXPECT_GT(released, 300);
  Frames(10);
  EXPECT_GT(content.anchoredPosition.y, released + 50) << "it glides on";
  Frames(120);
  const float settled = content.anchoredPosition.y;
  Frames(5);
  // Two equal readings five frames apart show that the glide has ended and not merely slowed.
  EXPECT_FLOAT_EQ(content.anchoredPosition.y, settled) << "and comes to rest";
  EXPECT_EQ(Slime().GetAppState(), AppState::Select);
  EXPECT_FALSE(log.Has(LogLevel::Info, "Loading slime data from: "));
}

}  // namespace
