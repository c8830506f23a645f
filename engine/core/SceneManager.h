// SceneManager: the scene list (build index = position in the list), the one
// active scene, and scene changes. Each listed scene has a loader that builds
// its nodes into a fresh Scene between BeginLoad and EndLoad, so every
// component's OnCreate sees the whole scene.
//
// Scene changes never happen inside a frame. The main loop calls, per frame:
//   Time::BeginFrame(dt); SceneManager::ActiveScene().Frame(); SceneManager::Tick();
// and Tick() carries out what LoadScene / LoadSceneAsync asked for.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Scene.h"

namespace engine {

// Handle of a scene load spread over frames (SceneManager::LoadSceneAsync).
class SceneLoad {
 public:
  // While false, the built scene waits at progress 0.9 and the old one stays active.
  bool allowSceneActivation = true;
  // 0 until the scene is built, 0.9 while it waits to be activated, 1 once active.
  float progress() const { return progress_; }
  // True once the new scene is the active one.
  bool isDone() const { return done_; }
  const std::string& sceneName() const { return name_; }

 private:
  friend class SceneManager;
  std::string name_;
  int buildIndex_ = -1;
  float progress_ = 0;
  bool done_ = false;
};

class SceneManager {
 public:
  using Loader = std::function<void(Scene&)>;

  // Lists `name` (build index = its position) and returns its build index; a
  // name already listed keeps its index and gets `loader` (when non-empty).
  static int RegisterScene(const std::string& name, Loader loader = {});
  static int SceneCount();
  // Build index of `name`, or -1 when it is not listed.
  static int BuildIndexOf(std::string_view name);
  // Name at `buildIndex`, or "" when out of range.
  static std::string SceneNameAt(int buildIndex);

  // The active scene; an empty unlisted scene (build index -1) until a load.
  static Scene& ActiveScene();

  // Replaces the active scene by a freshly built one at the next Tick (the end
  // of the current frame). Root nodes marked SetKeepAcrossLoads move into the
  // new scene (before its own roots, already there when its components are
  // created); the rest is destroyed. An unlisted index or name is logged as an
  // error and changes nothing.
  static void LoadScene(int buildIndex);
  static void LoadScene(const std::string& name);
  // Builds the scene over the next Ticks while the current one keeps running,
  // then activates it once allowSceneActivation is true. ArgumentError for an
  // unlisted name.
  static std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name);

  // Once per frame, after the active scene's Frame(): performs a pending
  // LoadScene, then advances the oldest LoadSceneAsync by one step.
  static void Tick();

  // Destroys the active scene (its components see OnDisable/OnDestroy; kept
  // nodes too) and any scene being loaded; leaves an empty list and a fresh empty active scene.
  // The main loop calls it at shut-down; tests call it between cases.
  static void Reset();
};

}  // namespace engine
