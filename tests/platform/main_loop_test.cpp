// The headless loop for real: EGL, the renderer, the mixer, a scene.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Files.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "engine/input/FingerInput.h"
#include "engine/platform/InputRouter.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/QuitSignal.h"
#include "tests/support/TempDir.h"

namespace {

using engine::MainLoop;

// Records what each frame looked like from inside the scene.
struct Probe : engine::Component {
  // Each update appends one entry to all three vectors, so the same index in each describes the
  // same frame.
  std::vector<float> deltas;
  std::vector<int64_t> frameCounts;
  std::vector<size_t> fingers;
  void OnUpdate() override {
    deltas.push_back(engine::Time::Delta());
    frameCounts.push_back(engine::Time::FrameCount());
    fingers.push_back(engine::FingerInput::Fingers().size());
  }
};

class MainLoopTest : public ::testing::Test {
 protected:
  // The scene, clock, fingers, router and quit signal are process-wide, so what one test leaves
  // behind would reach the next. The settings are filled here because each test builds its
  // MainLoop from them.
  void SetUp() override {
    engine::SceneManager::Reset();
    engine::Time::Reset();
    engine::FingerInput::Reset();
    engine::InputRouter::Reset();
    engine::QuitSignal::Clear();
    settings.headless = true;
    settings.width = 90;
    settings.height = 160;
    settings.headlessFrameTime = 0.05f;
  }
  // The loop is a local of the test body and is already destroyed when this runs. Screen is reset
  // here because building a loop sets its size.
  void TearDown() override {
    engine::SceneManager::Reset();
    engine::FingerInput::Reset();
    engine::InputRouter::Reset();
    engine::QuitSignal::Clear();
    engine::Screen::Reset();
  }
  engine::MainLoopSettings settings;
};

TEST_F(MainLoopTest, HeadlessFramesUseTheFixedStepAndFeedInputBeforeTheScene) {
  MainLoop loop(settings);
  EXPECT_EQ(engine::Screen::Width(), 90);
  EXPECT_EQ(engine::Screen::Height(), 160);
  auto& probe = engine::SceneManager::ActiveScene().CreateNode("Probe").AddComponent<Probe>();
  std::vector<int64_t> starts;
  // The hook gets a zero-based frame number, while the probe reads a one-based FrameCount in the
  // same frame: hook 0 goes with count 1.
  loop.SetFrameStart([&](int64_t frame) {
    starts.push_back(frame);
    // The pointer is never released, so the finger count stays at one from this frame to the end.
    if (frame == 1) engine::InputRouter::PointerDown(3, {10, 20});
  });
  EXPECT_EQ(loop.Run(3), 3);
  // The argument is a limit on the loop's total frames, while the result counts only this call's
  // frames: three are done, so a limit of five leaves two.
  EXPECT_EQ(loop.Run(5), 2);  // five in all
  EXPECT_EQ(starts, (std::vector<int64_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(probe.deltas, std::vector<float>(5, 0.05f));
  EXPECT_EQ(probe.frameCounts, (std::vector<int64_t>{1, 2, 3, 4, 5}));
  // Fed in frame 1's start hook, seen by that frame's scene.
  EXPECT_EQ(probe.fingers, (std::vector<size_t>{0, 1, 1, 1, 1}));
  // Five steps of 0.05 s.
  EXPECT_FLOAT_EQ(engine::Time::Now(), 0.25f);
  EXPECT_EQ(loop.FrameWorkSeconds().size(), 5u);
}

TEST_F(MainLoopTest, ASignalEndsTheRunBetweenFrames) {
  MainLoop loop(settings);
  loop.SetFrameStart([](int64_t frame) {
    // Raising the signal in a frame's start hook does not cut that frame short: frames 0, 1 and 2
    // all count, so Run returns 3.
    if (frame == 2) engine::QuitSignal::Raise();
  });
  EXPECT_EQ(loop.Run(100), 3);
  EXPECT_TRUE(loop.QuitRequested());
}

TEST_F(MainLoopTest, TheSoundsStateAdvancesWithoutADevice) {
  MainLoop loop(settings);
  EXPECT_EQ(loop.Device(), nullptr);
  auto& source = engine::SceneManager::ActiveScene().CreateNode("Sound").AddComponent<engine::AudioSource>();
  source.clip = engine::AudioClip::Create("beep", 1000, 1, std::vector<float>(300, 0.5f));  // 0.3 s
  loop.Run(1);
  source.Play();
  // With one frame already done, a limit of four runs three more: 3 x 0.05 = 0.15 s, half of the
  // clip.
  loop.Run(4);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(source.time(), 0.15f, 1e-4f);
  EXPECT_EQ(loop.Mixer().ActiveVoiceCount(), 1);  // the loop publishes the sources every frame
  // Five more frames take the playing time from 0.15 s to 0.40 s, past the clip's 0.3 s, so the
  // source stops and its voice goes.
  loop.Run(9);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(loop.Mixer().ActiveVoiceCount(), 0);
}

TEST_F(MainLoopTest, TheScreenshotIsThePictureOfTheLastFrame) {
  MainLoop loop(settings);
  auto& camNode = engine::SceneManager::ActiveScene().CreateNode("Cam");
  camNode.SetTag("MainCamera");
  auto& cam = camNode.AddComponent<engine::Camera>();
  // Nothing else is in the scene, so the whole picture should be this red.
  cam.backgroundColor = {1, 0, 0, 1};
  loop.Run(2);
  testsupport::TempDir dir;
  const std::string path = dir.File("shots/last.png");
  loop.WriteScreenshot(path);
  auto picture = engine::ImageCodec::DecodePng(engine::files::ReadBytes(path));
  ASSERT_EQ(picture->Width(), 90);
  ASSERT_EQ(picture->Height(), 160);
  // Column 45 of row 80 in rows 90 pixels wide, the middle of the picture, where the row order
  // does not matter.
  engine::Rgba32 c = picture->GetPixels32()[45 + 80 * 90];
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 0);
}

}  // namespace
