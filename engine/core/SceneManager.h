// SceneManager: the scene list (build index = position in the list), the one
// active scene, and scene changes. Each listed scene has a loader that builds
// its nodes into a fresh Scene between BeginLoad and EndLoad, so every
// component's OnCreate sees the whole scene.
//
// Scene changes never happen inside a frame. The main loop calls, per frame:
//   Time::BeginFrame(dt); SceneManager::ActiveScene().Frame(); SceneManager::Tick();
// and Tick() carries out what LoadScene / LoadSceneAsync asked for.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

// Handle of a scene load spread over frames (SceneManager::LoadSceneAsync).
class SceneLoad {
 public:
  // While false, the built scene waits at progress 0.9 and the old one stays active.
  bool allowSceneActivation = true;
  // Never falls: up to 0.8 while the scene's files are read and decoded on
  // the worker (the share of their bytes done), 0.9 once the scene is built
  // and waits to be activated, 1 once active.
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
  // `preload`: files (full paths) a background load reads ahead on a worker
  // before the loader runs, with every asset they name (Preload.h).
  static int RegisterScene(const std::string& name, Loader loader = {}, std::vector<std::string> preload = {});
  // More files a background load of a scene reads ahead (the app adds the
  // slime it will open); called on the main thread when the load starts.
  static void SetExtraPreload(std::function<std::vector<std::string>(const std::string& sceneName)> files);
  // Ticks a background load gives its worker: the scene is built at that
  // Tick, the main thread waiting for the worker if it is not done yet
  // (headless runs: the frame of the switch is then always the same, so runs
  // repeat frame by frame). Negative (the default): built at the first Tick
  // after the worker is done, never waiting.
  static void SetPreloadWaitTicks(int ticks);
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
  // Loads the scene over the next Ticks while the current one keeps running:
  // a worker reads and decodes its files (Preload), then one Tick builds it
  // (nodes, components, on the main thread), and it becomes active at the
  // first Tick with allowSceneActivation true. ArgumentError for an unlisted name.
  static std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name);

  // Once per frame, after the active scene's Frame(): performs a pending
  // LoadScene, then advances the oldest LoadSceneAsync by one step. Read-ahead
  // entries nobody took are dropped at the Tick after the new scene's first frame.
  static void Tick();

  // Whether the next Tick carries a scene change forward without waiting for
  // a worker (a LoadScene, a background load to start, to build, or built
  // and waiting for its activation, or the first frame of the scene just
  // activated): the main loop then runs its frames without pacing, so the
  // change takes its steps back to back.
  static bool LoadNeedsFrames();
  // Sleeps until `until`, or until the worker of the running background load
  // finishes, whichever comes first (the main loop's wait between frames).
  static void SleepUntil(std::chrono::steady_clock::time_point until);

  // Destroys the active scene (its components see OnDisable/OnDestroy; kept
  // nodes too) and any scene being loaded; leaves an empty list and a fresh empty active scene.
  // The main loop calls it at shut-down; tests call it between cases.
  static void Reset();
};

}  // namespace engine
