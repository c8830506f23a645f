/*
 * Steps two kinds of bar and a slider easer through simulated frames of 1/60 s and checks the
 * slider value, text, events and scene change that result. The fixture clears the scene manager
 * and the clock before a test; Frames then begins a time step, runs the active scene and ticks the
 * manager, in that order. The bars advance by a fixed amount per frame, so their tests count
 * frames, while the easer covers a share of the distance left. Components belong to scene nodes,
 * and the tests hold plain pointers or references to them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/FillBar.h"
#include "ui/ProgressBar.h"
#include "ui/SliderEaser.h"

using namespace engine;
using slimetoy::FillBar;
using slimetoy::ProgressBar;
using slimetoy::SliderEaser;

namespace {

// A bar node as a scene would build it: slider, text and the bar component.
template <class Bar>
struct BarNode {
  // The components stay with the scene's node, so a BarNode can be a local in a scene builder:
  // after it goes out of scope, FindNode still finds the bar.
  explicit BarNode(Scene& scene) {
    SceneNode& node = scene.CreateNode("Bar");
    slider = &node.AddComponent<ui::Slider>();
    text = &node.AddComponent<ui::Text>();
    bar = &node.AddComponent<Bar>();
    bar->slider = slider;
    bar->displayText = text;
  }
  ui::Slider* slider;
  ui::Text* text;
  Bar* bar;
};

class BarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneManager::Reset();
    Time::Reset();
  }
  void TearDown() override { SceneManager::Reset(); }
  // ActiveScene is looked up anew in each pass because Tick, run last, may have put another scene
  // in place.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Time::BeginFrame(1.0f / 60);
      SceneManager::ActiveScene().Frame();
      SceneManager::Tick();
    }
  }
};

TEST_F(BarsTest, FillBarStepsEveryFrameAndStopsShowingAtTheMaximum) {
  BarNode<FillBar> b(SceneManager::ActiveScene());
  b.bar->currentValue = 0.6f;  // the first frame starts from zero
  Frames(1);
  EXPECT_EQ(b.text->text, "0.43%");
  // The step is 0.0043: 232 frames give 0.9976 and the 233rd gives 1.0019, which the slider holds
  // at 1. The text follows the held value, while CurrentValue keeps the full sum.
  Frames(231);
  EXPECT_EQ(b.text->text, "99.76%");
  Frames(1);
  EXPECT_EQ(b.text->text, "100.00%");
  EXPECT_EQ(b.slider->Value(), 1.0f);
  Frames(10);
  EXPECT_EQ(b.text->text, "100.00%");
  EXPECT_NEAR(b.bar->CurrentValue(), 243 * FillBar::STEP, 1e-4f);  // keeps rising past the bar
}

TEST_F(BarsTest, FillBarTextRoundsHalvesAwayFromZero) {
  BarNode<FillBar> b(SceneManager::ActiveScene());
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0.12125f, "12.13%"},  // x 100 is exactly 12.125 in floats
      {0.00005f, "0.01%"},   // 0.005 rounds up
      {0.00004f, "0.00%"},
      {0.5f, "50.00%"},
      {0.999999f, "100.00%"},
  };
  // Guards the premise of the first case: only an exact tie tells rounding away from zero (12.13)
  // apart from rounding to even (12.12).
  ASSERT_EQ(0.12125f * 100, 12.125f);
  for (const Case& c : cases) {
    b.bar->SetCurrentValue(c.value);
    EXPECT_EQ(b.text->text, c.text) << c.value;
  }
  // The percentage is the value times 100, not a share of the maximum. The maximum is raised first
  // because the default of 1 would hold 12.345678 down to 1.
  b.slider->SetMaxValue(20);
  b.bar->SetCurrentValue(12.345678f);
  EXPECT_EQ(b.text->text, "1234.57%");
}

TEST_F(BarsTest, ProgressBarWrapsAtTheMaximumAndReportsIt) {
  BarNode<ProgressBar> b(SceneManager::ActiveScene());
  int heard = 0;
  b.bar->onProgressComplete.AddListener([&] { ++heard; });
  // The event needs a value above the maximum, but the remainder is taken here too: 1 mod 1 is 0,
  // hence the text 0.00%.
  b.bar->SetCurrentValue(1.0f);  // not past the maximum
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(b.text->text, "0.00%");
  b.bar->SetCurrentValue(1.0075f);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(b.text->text, "0.75%");
  EXPECT_FLOAT_EQ(b.bar->CurrentValue(), std::fmod(1.0075f, 1.0f));
  b.bar->SetCurrentValue(-1.25f);  // the remainder keeps the sign
  EXPECT_FLOAT_EQ(b.bar->CurrentValue(), -0.25f);

  b.slider->SetMaxValue(0);  // nothing to wrap around: no NaN
  b.bar->SetCurrentValue(0.3f);
  EXPECT_EQ(b.bar->CurrentValue(), 0.0f);
  EXPECT_EQ(b.text->text, "0.00%");
}

TEST_F(BarsTest, ProgressBarLoadsTheNextSceneAfter134Frames) {
  SceneManager::RegisterScene("Loading", [](Scene& s) {
    BarNode<ProgressBar> b(s);
    b.bar->currentValue = 0;
  });
  SceneManager::RegisterScene("GameScene");
  // LoadScene only requests the change and the Tick carries it out, so the bar is looked up after
  // both.
  SceneManager::LoadScene("Loading");
  SceneManager::Tick();
  ProgressBar* bar = SceneManager::ActiveScene().FindNode("Bar")->GetComponent<ProgressBar>();
  ui::Text* text = bar->displayText;
  int sceneListeners = 0;
  bar->onProgressComplete.AddListener([&] { ++sceneListeners; });

  LogCapture log;
  Frames(1);
  EXPECT_EQ(text->text, "0.75%");  // no reset on the first frame: one step
  // Steps of 0.0075 give 0.9975 after 133 frames and 1.005 after 134, the first value past the
  // maximum. The Tick of that frame switches the scene, and nothing reads bar or text after it.
  Frames(132);
  EXPECT_EQ(SceneManager::ActiveScene().Name(), "Loading");
  EXPECT_FALSE(log.Has(LogLevel::Info, "Progress Complete"));
  Frames(1);
  EXPECT_EQ(sceneListeners, 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "Progress Complete"), 1);
  EXPECT_EQ(SceneManager::ActiveScene().Name(), "GameScene");
}

class SliderEaserTest : public BarsTest {
 protected:
  // The base SetUp has to run first: it resets the scene manager, and the node made here must live
  // in the fresh scene.
  void SetUp() override {
    BarsTest::SetUp();
    node = &SceneManager::ActiveScene().CreateNode("ProgressSlider");
    slider = &node->AddComponent<ui::Slider>();
  }
  SceneNode* node;
  ui::Slider* slider;
};

TEST_F(SliderEaserTest, EasesATenthOfTheWayPerFrame) {
  SliderEaser& easer = node->AddComponent<SliderEaser>();
  EXPECT_EQ(easer.slider, slider);
  EXPECT_EQ(easer.valTo, 0.0f);  // took the slider's value
  // Each frame adds a tenth of what is left: 0.1 x 0.5 = 0.05, then 0.05 + 0.1 x 0.45 = 0.095.
  // Passing false skips the easing and writes the slider at once.
  easer.Set(0.5f);
  Frames(1);
  EXPECT_FLOAT_EQ(slider->Value(), 0.05f);
  Frames(1);
  EXPECT_FLOAT_EQ(slider->Value(), 0.095f);
  easer.Set(0.2f, false);
  EXPECT_EQ(slider->Value(), 0.2f);
  easer.Set(5.0f, false);  // the slider's range still holds
  EXPECT_EQ(slider->Value(), 1.0f);
}

TEST_F(SliderEaserTest, FinishAimsAtFullAndSpeedsUp) {
  slider->SetValue(0.9f);
  SliderEaser& easer = node->AddComponent<SliderEaser>();
  EXPECT_FALSE(easer.Finish());
  EXPECT_EQ(easer.valTo, 1.0f);
  int frames = 0;
  // Finish both sets the target and reports arrival, so it is polled before each frame. The cap of
  // 100 ends the loop if the easer never arrives.
  while (!easer.Finish() && frames < 100) {
    Frames(1);
    ++frames;
  }
  // 0.1 left shrinks by 0.7 a frame: below 0.005 after 9 frames (0.1 a frame would need 29).
  EXPECT_EQ(frames, 9);
  EXPECT_GT(slider->Value(), 0.995f);
}

TEST_F(SliderEaserTest, FinishIsTrueWithoutActiveSlider) {
  SliderEaser& easer = node->AddComponent<SliderEaser>();
  easer.Set(0.4f);
  // With the slider inactive there is nothing to wait for, so Finish returns true without setting
  // valTo to 1.
  node->SetActive(false);
  EXPECT_TRUE(easer.Finish());
  EXPECT_EQ(easer.valTo, 0.4f);  // target untouched

  SliderEaser& bare = SceneManager::ActiveScene().CreateNode("NoSlider").AddComponent<SliderEaser>();
  EXPECT_EQ(bare.slider, nullptr);
  EXPECT_TRUE(bare.Finish());
  Frames(1);  // and its frame step is harmless
}

TEST_F(SliderEaserTest, TargetSetBeforeCreationIsApplied) {
  // On an inactive node the easer has not picked up its slider, so Set can only store the target.
  // Activation then writes 0.3 to the slider with no frame run, instead of taking the slider's 0
  // as the target.
  node->SetActive(false);
  SliderEaser& easer = node->AddComponent<SliderEaser>();
  easer.Set(0.3f);  // no slider yet
  node->SetActive(true);
  EXPECT_EQ(slider->Value(), 0.3f);
  EXPECT_EQ(easer.valTo, 0.3f);
}

}  // namespace
