// The toy's main scene for benchmarks: the built asset tree beside the
// benchmark (build/assets), a user data folder of its own, the headless
// main loop at 540 x 960, and "GameScene" loaded as the program loads it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/App.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/platform/MainLoop.h"

namespace benchscene {

// The built asset tree (unless SLIMETOY_ASSETS names another), and a quiet log.
inline void UseBuiltAssets() {
  // The benchmark lives in build/bench; the asset tree in build/assets.
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::string assets = (exe.parent_path().parent_path() / "assets").string();
  if (!std::getenv("SLIMETOY_ASSETS") && engine::files::IsDirectory(assets)) engine::Paths::SetAssetDir(assets);
  engine::log::SetStderr(false);
}

// Keeps the user data of the benchmark runs out of the real one.
struct Folders {
  Folders() {
    UseBuiltAssets();
    engine::Paths::SetUserDataDir("/tmp/slimetoy-bench-data");
  }
};

inline engine::MainLoopSettings Headless() {
  static Folders folders;
  engine::MainLoopSettings s;
  s.headless = true;
  return s;
}

// Loads the main scene (call with a main loop made from Headless()). A
// returning user's start (a first-run time kept) shows the menu at once.
inline void LoadGameScene(bool returningUser = false) {
  engine::Prefs::Unload();
  engine::Resources::Clear();
  engine::Time::Reset();
  engine::Random::Seed(1);
  if (returningUser) engine::Prefs::SetString("FirstRunTime", "5251023808535236717");
  slimetoy::App::RegisterToy();
  engine::SceneManager::LoadScene("GameScene");
  engine::SceneManager::Tick();
}

// The baseline of the frame benchmarks: a frame of an empty scene, one
// camera clearing the screen.
inline void EmptySceneFrame(benchmark::State& state) {
  engine::MainLoop loop(Headless());
  engine::SceneManager::Reset();
  auto& cam = engine::SceneManager::ActiveScene().CreateNode("MainCamera");
  cam.SetTag("MainCamera");
  cam.AddComponent<engine::Camera>();
  loop.Run(5);
  for (auto _ : state) loop.Frame();
  engine::SceneManager::Reset();
}

}  // namespace benchscene
