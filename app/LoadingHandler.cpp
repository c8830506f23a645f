/*
 * Looks up its widgets once, then leaves the load to a frame task that keeps it in sceneAO and
 * polls it each frame. Widgets are tested for null before use, so the scene change goes ahead
 * without them.
 */
#include "app/LoadingHandler.h"

#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace slimetoy {

void LoadingHandler::OnCreate() {
  // A pointer that is already set is kept; the path is resolved only for a null one.
  if (!loadingUI) loadingUI = loadingUIPath.Get(Node());
  if (!loadingProgbar) loadingProgbar = loadingProgbarPath.Get(Node());
  if (!loadingText) loadingText = loadingTextPath.Get(Node());
}

void LoadingHandler::OnStart() { ChangeScene("GameScene"); }

void LoadingHandler::ChangeScene(const std::string& sceneName) {
  if (loadingUI) loadingUI->SetActive(true);
  if (loadingText) loadingText->text = "LOADING...";
  StartTask(LoadingSceneRealProgress(sceneName), "LoadingSceneRealProgress");
}

// The name is taken by value because the task outlives the caller's string: it is still waiting
// when OnStart's temporary is gone.
engine::FrameTask LoadingHandler::LoadingSceneRealProgress(std::string sceneName) {
  co_await engine::Seconds{1};
  sceneAO = engine::SceneManager::LoadSceneAsync(sceneName);
  sceneAO->allowSceneActivation = false;
  // The switch itself happens in SceneManager::Tick, which ends this task
  // with the loading scene.
  while (!sceneAO->isDone()) {
    if (loadingProgbar) loadingProgbar->SetValue(sceneAO->progress());
    // A progress of 0.45 shows as 0.45, but 0.9 is overwritten with 1 in the same frame.
    if (sceneAO->progress() >= LOAD_READY_PERCENTAGE) {
      if (loadingProgbar) loadingProgbar->SetValue(1);
      sceneAO->allowSceneActivation = true;
    }
    co_await engine::NextFrame{};
  }
}

}  // namespace slimetoy
