// The simulation's hooks as GameManager answers them: the gallery freezes the
// step, the onboarding hint drives the synthetic finger, and only a real lift
// brings the menu and the hint back.
#include <gtest/gtest.h>

#include <vector>

#include "app/FingerPanel.h"
#include "app/GameManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/RenderSettings.h"
#include "engine/ui/CanvasGroup.h"
#include "gallery/UIGallery.h"
#include "tests/sim/SimTestScene.h"

namespace {

using simtest::SimScene;
using simtest::Vec3;

// The headless slime scene with a GameManager beside the simulation, its
// host, fading the scene's "MainMenu" group.
slimetoy::SlimeSceneOptions WithGameManager() {
  slimetoy::SlimeSceneOptions o;
  o.addHost = [](engine::SceneNode& slime) {
    auto& gm = slime.AddComponent<slimetoy::GameManager>();
    gm.mainMenuCanvas = slime.GetScene().FindNode("MainMenu", true)->GetComponent<engine::ui::CanvasGroup>();
  };
  return o;
}

slimetoy::GameManager& Hub(SimScene& t) { return *t.s.slime->GetComponent<slimetoy::GameManager>(); }

TEST(SimulationHooks, GalleryFreezesTheSlime) {
  SimScene t(WithGameManager());
  auto& galleryNode = t.Scene().CreateNode("Gallery");
  auto& gallery = galleryNode.AddComponent<slimetoy::UIGallery>();
  gallery.selectionPanel = &galleryNode.CreateChild("SelectionPanel");
  gallery.selectionPanel->SetActive(false);
  Hub(t).uiGallery = &gallery;
  t.sim().parameters.ambientLightColor = {0.3f, 0.1f, 0.2f, 1};
  t.sim().Init();
  t.Frame();
  ASSERT_TRUE(t.s.moveSound->isPlaying());
  gallery.selectionPanel->SetActive(true);
  t.s.mainMenuCanvas->alpha = 0.2f;
  const std::vector<Vec3> before(t.sim().newPos.begin(), t.sim().newPos.end());
  t.Down(0, 0, 0);
  t.Frames(3);
  EXPECT_FALSE(t.s.moveSound->isPlaying());
  EXPECT_FLOAT_EQ(t.s.moveSound->volume, 0.0f);
  EXPECT_FALSE(t.sim().IsFingerTouching());
  EXPECT_FLOAT_EQ(t.s.mainMenuCanvas->alpha, 1.0f);
  for (size_t k = 0; k < before.size(); ++k) ASSERT_EQ(t.sim().newPos[k], before[k]);

  gallery.selectionPanel->SetActive(false);
  t.Frame();
  EXPECT_TRUE(t.s.moveSound->isPlaying());
  EXPECT_TRUE(t.sim().IsFingerTouching());
  EXPECT_EQ(engine::RenderSettings::ambientLight, t.sim().parameters.ambientLightColor);
}


TEST(SimulationHooks, MenuFadesWhileTouchedAndReturns) {
  SimScene t(WithGameManager());
  t.sim().Init();
  auto* menu = t.s.mainMenuCanvas;
  t.Frame();
  EXPECT_FLOAT_EQ(menu->alpha, 1.0f);
  t.Down(0, 0, 0);
  std::vector<float> alphas;
  for (int i = 0; i < 10; ++i) {
    t.Frame();
    alphas.push_back(menu->alpha);
    EXPECT_FALSE(menu->interactable);
  }
  EXPECT_NEAR(alphas[0], 0.9f, 1e-6f);
  EXPECT_NEAR(alphas[4], 0.5f, 1e-6f);
  EXPECT_NEAR(alphas[9], 0.0f, 1e-6f);
  t.Up(0);
  t.Frame();  // the lift frame still touches
  EXPECT_NEAR(menu->alpha, 0.0f, 1e-6f);
  // 0.3 s (9 frames at 30 fps) after the last touch the menu comes back, 0.1 per step.
  int frames = 0;
  while (menu->alpha < 1e-6f && frames < 20) {
    t.Frame();
    ++frames;
  }
  EXPECT_GE(frames, 9);  // more than 0.3 s: the 10th frame, or the 9th by float rounding of the clock
  EXPECT_LE(frames, 10);
  EXPECT_NEAR(menu->alpha, 0.1f, 1e-6f);
  EXPECT_TRUE(menu->interactable);
  t.Frames(9);
  EXPECT_NEAR(menu->alpha, 1.0f, 1e-6f);
}

// The onboarding hint's drag demonstration, as a finger that is not the user's.
TEST(SimulationHooks, SyntheticFingerDeformsButIsNotTheUser) {
  for (bool synthetic : {true, false}) {
    SCOPED_TRACE(synthetic ? "synthetic" : "real");
    SimScene t(WithGameManager());
    auto& panelNode = t.Scene().CreateNode("FingerPanel");
    auto& pointer = panelNode.CreateChild("FingerTarget").CreateChild("FingerPointer");
    auto& panel = panelNode.AddComponent<slimetoy::FingerPanel>();
    Hub(t).isFirstRun = true;  // onboarding not done: a real lift shows the hint again
    Hub(t).MainMenu = t.s.mainMenu;
    t.sim().Init();
    t.s.mainMenu->SetActive(false);
    t.s.moveSound->volume = 0;

    if (synthetic) {
      pointer.SetPosition({0, 0, 0});
      panel.SetState(slimetoy::FingerPanel::State::DRAG_PLAY);
    } else {
      t.Down(0, 0, 0);
    }
    t.Frame();
    EXPECT_TRUE(t.Data(20, 20).isCurrentlyFixed);
    EXPECT_FLOAT_EQ(t.sim().TargetSlimeMoveAudioVol(), 1.0f);
    EXPECT_EQ(t.sim().demoFinger.has_value(), synthetic);

    if (synthetic) pointer.SetPosition({0.5f, 0, 0});
    else t.Move(0, 0.5f, 0);
    t.Frame();
    EXPECT_GT(t.Pos(20, 20).x, 0.2f);
    EXPECT_EQ(t.sim().IsFingerTouching(), !synthetic);
    EXPECT_EQ(t.sim().userPulled, !synthetic);
    EXPECT_EQ(t.sim().LastFingerTouchTime() > 0, !synthetic);

    if (synthetic) panel.SetState(slimetoy::FingerPanel::State::OFF);
    else t.Up(0);
    panel.SetState(slimetoy::FingerPanel::State::OFF);
    t.Frame();  // the lift
    if (synthetic) {
      ASSERT_TRUE(t.sim().demoFinger.has_value());
      EXPECT_TRUE(t.sim().demoFinger->Up());
    }
    // Only a real lift brings the menu back and replays the onboarding hint.
    EXPECT_EQ(t.s.mainMenu->ActiveSelf(), !synthetic);
    EXPECT_EQ(panel.state, synthetic ? slimetoy::FingerPanel::State::OFF : slimetoy::FingerPanel::State::DELAY);
    t.Frame();
    EXPECT_FALSE(t.sim().demoFinger.has_value());
  }
}

}  // namespace
