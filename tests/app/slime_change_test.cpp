// The slime change, the activities' finalizers, the gallery state and the
// view modes on the real main scene.
#include <gtest/gtest.h>

#include <string>

#include "app/BackKey.h"
#include "app/FingerPanel.h"
#include "data/DataStorage.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "gallery/UIGallery.h"
#include "tests/app/GameSceneRun.h"

namespace {

using apptest::GameSceneRun;
using engine::LogLevel;
using slimetoy::AppState;

// Steps the loaded scene frame by frame, calls GameManager directly and reads the results from its
// panels, the log and the preferences. Before the scene loads, the fixture plants a user slime
// called Broken whose bytes do not decode, which gives the fall-back tests their input. Whether a
// slime was loaded is judged by a log line, so a test clears the log before a change it wants to
// prove. Frame counts carry meaning: a change keeps its in-progress flag and busy panel for two
// frames after the load, and a new change in that time throws.
class SlimeChange : public GameSceneRun {
 protected:
  void BeforeLoad() override {
    engine::files::WriteAtomic(slimetoy::DataStorage::GetPersistentFname("Broken"), std::string("not a slime"));
  }
  bool Loaded(const std::string& name) const { return log.Has(LogLevel::Info, "Slimes/" + name + ".sdata"); }
};

TEST_F(SlimeChange, BlocksInputWhileItRunsAndRemembersTheSlimeLoaded) {
  Frames(2);
  slimetoy::GameManager& gm = Slime();
  ASSERT_NE(gm.BusyPanel, nullptr);
  log.Clear();
  // The scene starts on a slime with refraction 0, so a level above 0.01 afterwards shows that
  // Slime3's parameters reached the simulation and not just the log.
  gm.OnChangeSlime("Slime3");
  // Without a running activity the slime is applied in the call itself.
  EXPECT_TRUE(Loaded("Slime3"));
  EXPECT_GT(gm.Simulation().parameters.refractionLevel, 0.01f);
  EXPECT_EQ(engine::Prefs::GetString("slimeName"), "Slime3");
  EXPECT_TRUE(gm.BusyPanel->ActiveSelf());
  // A second change is refused with an exception, not queued, for as long as the first is in
  // progress, even though its slime is already applied.
  EXPECT_THROW(gm.OnChangeSlime("Slime2"), engine::InvalidOperationError);
  Frames(1);
  EXPECT_TRUE(gm.BusyPanel->ActiveSelf());
  Frames(1);  // two frames after the load
  EXPECT_FALSE(gm.BusyPanel->ActiveSelf());
  EXPECT_FALSE(gm.isChangeInProgress);
  EXPECT_EQ(gm.GetAppState(), AppState::Play);

  // The fall-back stores the default's name, not the requested one, so the next start does not try
  // the undecodable file again. Refraction drops from Slime3's level back to 0.
  gm.OnChangeSlime("Broken");
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Unable to load slime: Broken. Loading default..."));
  EXPECT_EQ(engine::Prefs::GetString("slimeName"), "Slime1");
  EXPECT_FLOAT_EQ(gm.Simulation().parameters.refractionLevel, 0);
  // Lets the fall-back change finish; the next call would otherwise throw as a change in progress.
  Frames(2);

  // A name nobody knows is the default slime, after one error.
  log.Clear();
  gm.OnChangeSlime("NoSuchSlime");
  EXPECT_EQ(log.Count(LogLevel::Error, "Unable to change slime: NoSuchSlime"), 1);
  EXPECT_TRUE(Loaded("Slime1"));
}

TEST_F(SlimeChange, EveryFinalizerIsAskedAndOneWithWorkHoldsTheLoadThreeFrames) {
  Frames(2);
  slimetoy::GameManager& gm = Slime();
  int first = 0, second = 0;
  // The first finalizer returns true (1 > 0) and so reports work to finish; the second returns
  // false (1 < 0). Both counters must end at 1, which shows that the first answer does not cut the
  // round short and that neither is asked twice.
  gm.RegisterActivityFinalization([&] { return ++first > 0; });
  gm.RegisterActivityFinalization([&] { return ++second < 0; });
  engine::SceneNode* dialog = gm.PopUpDialog->Child(0);
  dialog->SetActive(true);
  log.Clear();
  gm.OnChangeSlime("Slime3");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(gm.BusyPanel->ActiveSelf());
  // Two frames into the wait nothing is loaded and the dialog is still open; the third frame does
  // both, loading the slime and closing the dialog.
  Frames(2);
  EXPECT_FALSE(Loaded("Slime3"));
  EXPECT_TRUE(dialog->ActiveSelf());
  EXPECT_THROW(gm.OnChangeSlime("Slime2"), engine::InvalidOperationError);
  Frames(1);
  EXPECT_TRUE(Loaded("Slime3"));
  EXPECT_FALSE(dialog->ActiveSelf());
  EXPECT_FALSE(Loaded("Slime2"));

  // Waiting for the change: one frame is too short, ten are enough.
  log.Clear();
  // Slime3 was loaded in the frame just run, so the change still has its two closing frames to go.
  // A limit of 1 runs out before that and a limit of 10 does not, hence exactly one timeout among
  // the two waits.
  gm.StartTask(gm.WaitForChangeSlime(1));
  gm.StartTask(gm.WaitForChangeSlime(10));
  Frames(3);
  EXPECT_EQ(log.Count(LogLevel::Error, "Timeout for WaitForChangeSlime"), 1);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Timeout for WaitForChangeSlime (maxWait=1)"));
  EXPECT_FALSE(gm.isChangeInProgress);
}

TEST_F(SlimeChange, AnUndecodableDefaultSlimeEndsTheChangeWithItsErrorAndTheNextChangeWorks) {
  Frames(2);
  slimetoy::GameManager& gm = Slime();
  // A shipped Slime1 that cannot be decoded (and no user copy to take instead).
  testsupport::TempDir assets;
  engine::files::WriteAtomic(assets.File("Slimes/Slime1.sdata"), std::string("broken too"));
  // From here on shipped slimes are looked up in the temporary folder, which holds nothing but the
  // undecodable Slime1, so the fall-back has nothing good to load either.
  engine::Paths::SetAssetDir(assets.Path());
  log.Clear();
  gm.OnChangeSlime("Slime1");
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Unable to load slime: Slime1. Loading default..."));
  EXPECT_TRUE(log.Has(LogLevel::Error, "Task ChangeSlime failed"));
  // The failed task must still clear the flag and hide the panel at once, with no frames run. A
  // flag left set would make each later change throw.
  EXPECT_FALSE(gm.BusyPanel->ActiveSelf());
  EXPECT_FALSE(gm.isChangeInProgress);
  // A broken slime whose fall-back is broken too ends the same way.
  log.Clear();
  gm.OnChangeSlime("Broken");
  // Put back straight after the call, which is early enough because the load attempt and its
  // failure happen inside OnChangeSlime. The Slime2 change below needs the real assets.
  engine::Paths::SetAssetDir(testsupport::AssetDir());
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Unable to load slime: Broken. Loading default..."));
  EXPECT_TRUE(log.Has(LogLevel::Error, "Task ChangeSlime failed"));
  EXPECT_FALSE(gm.BusyPanel->ActiveSelf());
  EXPECT_FALSE(gm.isChangeInProgress);
  EXPECT_EQ(engine::Prefs::GetString("slimeName"), "");
  gm.OnChangeSlime("Slime2");
  EXPECT_TRUE(Loaded("Slime2"));
}

TEST_F(SlimeChange, TheGalleryHidesTheSlimeAtSixtyFramesAndTheNextChangeBringsItBack) {
  Frames(2);
  slimetoy::GameManager& gm = Slime();
  auto* renderer = gm.Node().GetComponent<engine::MeshRenderer>();
  // Gives the pointing finger something to do first, so that the OFF state checked below is the
  // result of opening the gallery.
  slimetoy::FingerPanel::Instance()->Point(gm.MainMenu, 0, true);
  gm.ShowSlimeSelection();
  EXPECT_EQ(gm.GetAppState(), AppState::Select);
  EXPECT_TRUE(slimetoy::UIGallery::Instance()->IsGalleryActive());
  EXPECT_FALSE(renderer->Enabled());
  EXPECT_FALSE(gm.SlimeChildren.Get()->ActiveSelf());
  EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
  EXPECT_EQ(slimetoy::FingerPanel::Instance()->state, slimetoy::FingerPanel::State::OFF);
  gm.RevertToPreviousState();  // the workshop's cancel from the gallery: the gallery again
  EXPECT_EQ(gm.GetAppState(), AppState::Select);

  // Undoes in the call itself what the gallery did: the renderer and the slime's children return
  // and the frame rate target drops from 60 to 30.
  gm.ChangeToSavedSlime();
  EXPECT_EQ(gm.GetAppState(), AppState::Play);
  EXPECT_FALSE(slimetoy::UIGallery::Instance()->IsGalleryActive());
  EXPECT_TRUE(renderer->Enabled());
  EXPECT_TRUE(gm.SlimeChildren.Get()->ActiveSelf());
  EXPECT_EQ(engine::Time::TargetFrameRate(), 30);
  Frames(2);

  // Forces a value the revert has no case for, to reach its error branch; the number must appear
  // in the message.
  gm.appState = static_cast<AppState>(7);
  try {
    gm.RevertToPreviousState();
    ADD_FAILURE() << "no error";
  } catch (const engine::ArgumentError& e) {
    EXPECT_STREQ(e.what(), "Unsupported state: 7");
  }
}

TEST_F(SlimeChange, EscapeGoesBackOneStepAtATimeAndIsLeftToTheWindowOnThePlayScreen) {
  Frames(2);
  slimetoy::GameManager& gm = Slime();
  const engine::KeyPress escape{.name = "Escape"};
  EXPECT_FALSE(slimetoy::BackKey::Handle(escape));  // play: the window closes
  gm.ShowSlimeSelection();
  // Stacks three things to go back from: the delete confirmation, the alert and the gallery under
  // them. Escape must take them in that order, one for each press.
  gm.OnDeleteSlimeClick(slimetoy::DataUIElement("Broken", true));
  engine::SceneNode* alert = gm.PopUpDialog->Child(0);
  alert->SetActive(true);
  // The press is declined when a text field has the focus or Ctrl is held. Both panels are still
  // open for the presses that follow, so a declined key closes nothing.
  EXPECT_FALSE(slimetoy::BackKey::Handle({.name = "Escape", .textFocus = true}));  // the field's
  EXPECT_FALSE(slimetoy::BackKey::Handle({.name = "Escape", .ctrl = true}));
  EXPECT_TRUE(slimetoy::BackKey::Handle(escape));
  EXPECT_FALSE(gm.DeletePanel->ActiveSelf());
  EXPECT_TRUE(alert->ActiveSelf());
  EXPECT_TRUE(slimetoy::BackKey::Handle(escape));
  EXPECT_FALSE(alert->ActiveSelf());
  EXPECT_EQ(gm.GetAppState(), AppState::Select);
  log.Clear();
  EXPECT_TRUE(slimetoy::BackKey::Handle(escape));  // out of the gallery: the saved slime
  EXPECT_EQ(gm.GetAppState(), AppState::Play);
  EXPECT_TRUE(Loaded("Slime1"));
  // The key counts as handled, so it does not reach the window, yet it starts no second load: the
  // count since the log was cleared stays at 1.
  EXPECT_TRUE(slimetoy::BackKey::Handle(escape));  // while the change runs: nothing
  EXPECT_EQ(log.Count(LogLevel::Info, "Loading slime data from"), 1);
  Frames(2);
  EXPECT_FALSE(slimetoy::BackKey::Handle(escape));
}

TEST_F(SlimeChange, TheBusyPanelHidesTwoFramesAfterTheDelayedHideStarts) {
  Frames(2);
  slimetoy::GameManager& gm = Slime();
  gm.BusyPanelShow(true);
  EXPECT_TRUE(gm.BusyPanel->ActiveSelf());
  // The panel is still up after the first frame and gone after the second.
  gm.StartTask(gm.DelayedHideBusyPanelCR());
  Frames(1);
  EXPECT_TRUE(gm.BusyPanel->ActiveSelf());
  Frames(1);
  EXPECT_FALSE(gm.BusyPanel->ActiveSelf());
}

TEST_F(SlimeChange, AnAnchoredMoveEasesToExactlyItsTargetHoldingTheScrollViewStill) {
  Frames(1);
  engine::SceneNode& view = GameSceneRun::Slime().GetScene().CreateNode("List", slimetoy::CommonUtils::canvas.Get());
  view.AddComponent<engine::ui::RectTransform>();
  auto& scroll = view.AddComponent<engine::ui::ScrollView>();
  engine::SceneNode& content = view.CreateChild("Content");
  auto& rect = content.AddComponent<engine::ui::RectTransform>();
  rect.anchoredPosition = {0, 0};
  // A fling in progress would keep scrolling the content against the move, so the move has to hold
  // the view's velocity at zero.
  scroll.SetVelocity({0, 900});
  Slime().StartTask(slimetoy::GameManager::MoveToAnchoredPos(rect, {-300, 40}, 0.5f, &scroll, slimetoy::EaseFunc::Linear));
  EXPECT_EQ(scroll.velocity().x, 0);
  EXPECT_EQ(rect.anchoredPosition.x, 0);
  // A linear ease over 0.5 s has covered 0.2 / 0.5 = 40 % by now, about -120 of -300. The bound of
  // -60 leaves room for a few frames' difference in when the move starts.
  Frames(6);  // 0.2 s
  EXPECT_GT(rect.anchoredPosition.x, -300);
  EXPECT_LT(rect.anchoredPosition.x, -60);
  EXPECT_EQ(scroll.velocity().y, 0);
  // 18 frames make 0.6 s, past the 0.5 s duration. The comparison is exact because the last step
  // must land on the target itself, not on a rounded interpolation.
  Frames(12);
  EXPECT_EQ(rect.anchoredPosition.x, -300);
  EXPECT_EQ(rect.anchoredPosition.y, 40);
}

TEST_F(SlimeChange, TheBowlViewZoomsOutAndBackToExactlyTheStartSize) {
  Frames(1);
  slimetoy::GameManager& gm = Slime();
  ASSERT_NE(gm.MainCamera, nullptr);
  const float start = gm.initialCameraSize;
  EXPECT_FLOAT_EQ(gm.MainCamera->orthographicSize, start);
  // The bowl view doubles the orthographic size, so the camera shows twice the height, and puts up
  // a blocker that full screen removes again.
  gm.SetViewMode(slimetoy::GameManager::SlimeViewMode::CreateSlime);
  EXPECT_FLOAT_EQ(gm.MainCamera->orthographicSize, start * 2);
  EXPECT_NE(gm.blocker, nullptr);
  gm.SetViewMode(slimetoy::GameManager::SlimeViewMode::FullScreen);
  // Compared without tolerance, so that repeated visits to the workshop cannot let the camera size
  // drift.
  EXPECT_EQ(gm.MainCamera->orthographicSize, start);
  EXPECT_EQ(gm.blocker, nullptr);
}

}  // namespace
