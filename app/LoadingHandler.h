// LoadingHandler: the loading scene's component. On its first frame it
// starts loading the main scene in the background and shows the load's
// progress on a bar under "LOADING..."; the main scene replaces the loading
// scene once it is built.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FrameTask.h"
#include "engine/core/NodeRef.h"

namespace engine {
class SceneLoad;
namespace ui {
class Slider;
class Text;
}  // namespace ui
}  // namespace engine

namespace slimetoy {

class LoadingHandler : public engine::Component {
 public:
  // The load progress at which the scene is ready to switch.
  static constexpr float LOAD_READY_PERCENTAGE = 0.9f;

  std::shared_ptr<engine::SceneLoad> sceneAO;  // the background load of the main scene
  engine::SceneNode* loadingUI = nullptr;      // the loading screen's panel; set by the scene
  engine::ui::Slider* loadingProgbar = nullptr;  // progress bar, 0 to 1; set by the scene
  engine::ui::Text* loadingText = nullptr;     // status text; set by the scene
  // The scene file's node paths for the three above, resolved on creation.
  engine::NodeRef loadingUIPath;
  engine::Ref<engine::ui::Slider> loadingProgbarPath;
  engine::Ref<engine::ui::Text> loadingTextPath;

  // Shows the panel with "LOADING..." and starts LoadingSceneRealProgress.
  void ChangeScene(const std::string& sceneName);

  void OnCreate() override;
  // First frame: ChangeScene("GameScene").
  void OnStart() override;

 private:
  // Waits 1 s, starts the background load with the switch held back, then
  // each frame puts the load's progress on the bar; at 0.9 the bar shows 1
  // and the switch is released, so the main scene opens when the load ends.
  engine::FrameTask LoadingSceneRealProgress(std::string sceneName);
};

}  // namespace slimetoy
