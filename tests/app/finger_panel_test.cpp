// The onboarding finger of the main scene: its pictures, the clip each state
// plays, and the drag demonstration pressing the slime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/FingerPanel.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/app/GameSceneRun.h"
#include "util/CommonUtils.h"

namespace {

using slimetoy::FingerPanel;
using State = slimetoy::FingerPanel::State;

class Finger : public apptest::GameSceneRun {
 protected:
  void BeforeLoad() override { MarkFirstRunDone(); }  // no hint of its own to get in the way
  FingerPanel& Panel() { return *FingerPanel::Instance(); }
  engine::Vec2 Tip() { return Panel().FingerPointer->GetComponent<engine::ui::RectTransform>()->ScreenPosition(); }
};

TEST_F(Finger, ThePanelIsDrawnOverTheInterfaceFromTheGeneratedPictures) {
  Frames(1);
  FingerPanel& panel = Panel();
  ASSERT_NE(panel.FingerTarget, nullptr);
  ASSERT_NE(panel.FingerPointer, nullptr);
  ASSERT_NE(panel.FingerAnimator, nullptr);
  ASSERT_NE(panel.CreateButton, nullptr);
  EXPECT_EQ(panel.CreateButton->Name(), "CreateButton");
  for (const char* name : {"FingerImage", "FingerShadow"}) {
    auto* image = engine::SceneManager::ActiveScene().FindNode(name, true)->GetComponent<engine::ui::Image>();
    ASSERT_NE(image, nullptr) << name;
    ASSERT_NE(image->sprite, nullptr) << name;
    EXPECT_FALSE(image->raycastTarget) << name << " must never take a touch meant for the slime";
  }
  // The last child of the canvas: drawn above every other panel.
  engine::SceneNode* canvas = engine::SceneManager::ActiveScene().FindNode("Canvas");
  EXPECT_EQ(canvas->Child(canvas->ChildCount() - 1), &panel.Node());
  EXPECT_FALSE(panel.FingerTarget->ActiveSelf());
}

TEST_F(Finger, TheDragDemonstrationMovesTheTipAcrossTheSlimeAndTheSlimeDentsUnderIt) {
  Frames(2);
  FingerPanel& panel = Panel();
  slimetoy::GameManager& gm = Slime();
  panel.SetState(State::DRAG_PLAY);
  EXPECT_EQ(panel.FingerAnimator->CurrentClip(), "DRAG_PLAY");
  float left = 1e9f, right = -1e9f;
  float deepest = 0;
  for (int i = 0; i < 45; ++i) {
    Frames(1);
    left = std::min(left, Tip().x);
    right = std::max(right, Tip().x);
    // The synthetic finger is where the tip is, on the slime's plane.
    const engine::Vec3 seen = gm.MainCamera->WorldToScreenPoint(panel.pointPos());
    EXPECT_NEAR(seen.x, Tip().x, 0.5f);
    EXPECT_NEAR(seen.y, Tip().y, 0.5f);
    // The deepest point of the sheet lies under the fingertip.
    size_t at = 0;
    for (size_t v = 0; v < Surface().origPos.size(); ++v)
      if (Surface().newPos[v].z - Surface().origPos[v].z > Surface().newPos[at].z - Surface().origPos[at].z) at = v;
    deepest = std::max(deepest, Surface().newPos[at].z - Surface().origPos[at].z);
    const engine::Vec3 dent = gm.MainCamera->WorldToScreenPoint(gm.Node().TransformPoint(Surface().newPos[at]));
    if (i >= 5 && i <= 30) {  // while the finger moves (later the folds it made run deeper)
      EXPECT_LT(std::hypot(dent.x - Tip().x, dent.y - Tip().y), 60.0f) << "frame " << i;
    }
  }
  EXPECT_GT(right - left, 150.0f) << "the drag crosses the slime";
  EXPECT_GT(deepest, 0.1f) << "the slime is pressed in";
  EXPECT_TRUE(Surface().demoFinger.has_value());

  // A real touch ends it; the animator stops with the finger hidden.
  panel.SetState(State::OFF);
  EXPECT_EQ(panel.FingerAnimator->CurrentClip(), "");
  EXPECT_FALSE(panel.FingerTarget->ActiveSelf());
}

TEST_F(Finger, TheStirCirclesAndThePointTapsTheButtonsCentre) {
  Frames(2);
  FingerPanel& panel = Panel();
  panel.StirSample(0);
  Frames(1);
  ASSERT_EQ(panel.state, State::DRAG_STIR);
  EXPECT_EQ(panel.FingerAnimator->CurrentClip(), "DRAG_STIR");
  const engine::Vec2 centre{engine::Screen::Width() / 2.0f, engine::Screen::Height() / 2.0f};
  float nearest = 1e9f, farthest = 0;
  for (int i = 0; i < 48; ++i) {  // one turn
    Frames(1);
    const engine::Vec2 d = Tip() - centre;
    nearest = std::min(nearest, std::sqrt(d.x * d.x + d.y * d.y));
    farthest = std::max(farthest, std::sqrt(d.x * d.x + d.y * d.y));
  }
  EXPECT_GT(nearest, 40.0f) << "it goes round the middle, never through it";
  EXPECT_LT(farthest, 120.0f);

  panel.Point(panel.CreateButton, 0, true);
  Frames(1);
  ASSERT_EQ(panel.state, State::POINT_BUTTON);
  EXPECT_EQ(panel.FingerAnimator->CurrentClip(), "POINT_BUTTON");
  const engine::Vec2 button = panel.CreateButton->GetComponent<engine::ui::RectTransform>()->ScreenPosition();
  EXPECT_GT(std::abs(Tip().x - button.x) + std::abs(Tip().y - button.y), 10.0f) << "it hovers first";
  Frames(15);  // 0.5 s: pressed
  EXPECT_NEAR(Tip().x, button.x, 1.0f);
  EXPECT_NEAR(Tip().y, button.y, 1.0f);
}

TEST_F(Finger, TheFingerNeverPointsAtAControlThatIsNotShown) {
  Frames(2);
  FingerPanel& panel = Panel();
  engine::SceneNode* menu = Slime().MainMenu;
  ASSERT_NE(menu, nullptr);
  const engine::Vec2 button = panel.CreateButton->GetComponent<engine::ui::RectTransform>()->ScreenPosition();
  // Hidden when the pointing starts: no finger, the state waits.
  menu->SetActive(false);
  panel.Point(panel.CreateButton, 0, true);
  Frames(2);
  EXPECT_EQ(panel.state, State::POINT_BUTTON);
  EXPECT_FALSE(panel.FingerTarget->ActiveSelf());
  // Shown: the finger comes, at the button.
  menu->SetActive(true);
  Frames(16);
  EXPECT_TRUE(panel.FingerTarget->ActiveSelf());
  EXPECT_NEAR(Tip().x, button.x, 1.0f);
  EXPECT_NEAR(Tip().y, button.y, 1.0f);
  // Hidden while pointed at: the finger goes with it, and comes back with it.
  menu->SetActive(false);
  Frames(1);
  EXPECT_FALSE(panel.FingerTarget->ActiveSelf());
  menu->SetActive(true);
  Frames(1);
  EXPECT_TRUE(panel.FingerTarget->ActiveSelf());
  // A target that is destroyed takes the finger away for good.
  engine::SceneNode& gone = engine::SceneManager::ActiveScene().CreateNode("Gone", menu);
  gone.AddComponent<engine::ui::RectTransform>();
  panel.Point(&gone, 0, true);
  Frames(2);
  EXPECT_TRUE(panel.FingerTarget->ActiveSelf());
  slimetoy::CommonUtils::SafeDestroy(&gone);
  Frames(2);
  EXPECT_EQ(panel.state, State::POINT_BUTTON);
  EXPECT_FALSE(panel.FingerTarget->ActiveSelf());
}

}  // namespace
