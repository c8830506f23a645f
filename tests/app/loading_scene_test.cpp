// The loading scene: the main scene loads in the background while it shows
// the load's progress, and replaces it when the load ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/LoadingHandler.h"
#include "engine/core/Preload.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/app/GameSceneRun.h"

namespace {

using slimetoy::LoadingHandler;

class LoadingScene : public apptest::GameSceneRun {
 protected:
  std::string FirstScene() const override { return "Loading"; }
  void TearDown() override {
    engine::SceneManager::SetPreloadWaitTicks(-1);
    GameSceneRun::TearDown();
  }
  LoadingHandler& Handler() {
    return *engine::SceneManager::ActiveScene().FindNode("Canvas")->GetComponent<LoadingHandler>();
  }
  // Frames until the main scene is active; -1 when it never came.
  int64_t FramesToMainScene() {
    for (int i = 0; i < 3000; ++i) {
      if (engine::SceneManager::ActiveScene().Name() == "GameScene") return loop->FramesRun();
      Frames(1);
    }
    return -1;
  }
};

TEST_F(LoadingScene, TheBarShowsTheLoadsProgressAndReachesOneAtNinetyPercentWhenTheSceneSwitches) {
  engine::SceneManager::SetPreloadWaitTicks(-1);  // as in a window: never wait for the worker
  engine::Preload::ForgetTaken();
  LoadingHandler& handler = Handler();
  ASSERT_NE(handler.loadingProgbar, nullptr);
  ASSERT_NE(handler.loadingText, nullptr);
  Frames(1);
  EXPECT_EQ(handler.loadingText->text, "LOADING...");
  EXPECT_TRUE(handler.loadingUI->ActiveSelf());

  struct Seen {
    float now;                 // engine time at the end of the frame
    bool started;              // the background load exists
    float bar;                 // set by the frame's task step
    float progress;            // after the frame's Tick
  };
  std::vector<Seen> seen;
  float lastProgress = 0;
  while (engine::SceneManager::ActiveScene().Name() == "Loading" && seen.size() < 3000) {
    lastProgress = handler.sceneAO ? handler.sceneAO->progress() : 0;
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // frames take real time, as in a window
    if (engine::SceneManager::ActiveScene().Name() != "Loading") {
      // The frame that released the switch: it saw at least 0.9 and showed 1.
      EXPECT_GE(lastProgress, LoadingHandler::LOAD_READY_PERCENTAGE);
      break;
    }
    seen.push_back({engine::Time::Now(), handler.sceneAO != nullptr, handler.loadingProgbar->Value(),
                    handler.sceneAO ? handler.sceneAO->progress() : 0});
    const Seen& s = seen.back();
    if (s.started) {
      // The bar shows what the task step read, the progress before this frame's Tick.
      EXPECT_FLOAT_EQ(s.bar, lastProgress) << "frame " << seen.size();
      EXPECT_LT(lastProgress, LoadingHandler::LOAD_READY_PERCENTAGE) << "at 0.9 the bar shows 1 and the scene switches";
    }
  }
  ASSERT_EQ(engine::SceneManager::ActiveScene().Name(), "GameScene");
  // Nothing loads in the first second, then the progress never falls.
  auto first = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.started; });
  ASSERT_NE(first, seen.end());
  ASSERT_NE(first, seen.begin());
  EXPECT_GE(first->now, 1.0f);
  EXPECT_LT((first - 1)->now, 1.0f + 1.0f / 30);
  for (auto it = first + 1; it != seen.end(); ++it) EXPECT_GE(it->progress, (it - 1)->progress);

  // The main scene's first frame opens the slime read ahead on the worker.
  Frames(1);
  ASSERT_NE(slimetoy::GameManager::Instance(), nullptr);
  std::vector<std::string> taken = engine::Preload::Taken();
  const std::string assets = testsupport::AssetDir();
  for (const char* file : {"Scenes/GameScene.scene.json", "Scenes/Parts/FingerPanel.node.json",
                           "Materials/Slime1.mat.json", "Textures/Slime1.png", "Textures/Slime1_Normal.png",
                           "UIImages/Finger.png", "Sounds/SlimeMove.wav", "Slimes/Slime1.sdata"})
    EXPECT_NE(std::find(taken.begin(), taken.end(), engine::files::Join(assets, file)), taken.end()) << file;
  Frames(1);
  EXPECT_EQ(engine::Preload::Size(), 0u) << "what nobody took is dropped after the first frame";
}

TEST_F(LoadingScene, HeadlessTheMainSceneOpensInTheSameFrameEveryRun) {
  engine::SceneManager::SetPreloadWaitTicks(3);
  const int64_t first = FramesToMainScene();
  ASSERT_GT(first, 30);
  Load();
  EXPECT_EQ(FramesToMainScene(), first);
}

}  // namespace
