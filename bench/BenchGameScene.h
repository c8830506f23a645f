// The toy's main scene for benchmarks: the built asset tree beside the
// benchmark (build/assets), a user data folder of its own, the headless
// main loop at 540 x 960, and "GameScene" loaded as the program loads it.
#pragma once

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
#include "engine/platform/MainLoop.h"

namespace benchscene {

// Keeps the user data of the benchmark runs out of the real one.
struct Folders {
  Folders() {
    // The benchmark lives in build/bench; the asset tree in build/assets.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string assets = (exe.parent_path().parent_path() / "assets").string();
    if (!std::getenv("SLIMETOY_ASSETS") && engine::files::IsDirectory(assets)) engine::Paths::SetAssetDir(assets);
    engine::Paths::SetUserDataDir("/tmp/slimetoy-bench-data");
    engine::log::SetStderr(false);
  }
};

inline engine::MainLoopSettings Headless() {
  static Folders folders;
  engine::MainLoopSettings s;
  s.headless = true;
  return s;
}

// Loads the main scene (call with a main loop made from Headless()).
inline void LoadGameScene() {
  engine::Prefs::Unload();
  engine::Resources::Clear();
  engine::Time::Reset();
  engine::Random::Seed(1);
  slimetoy::App::RegisterToy();
  engine::SceneManager::LoadScene("GameScene");
  engine::SceneManager::Tick();
}

}  // namespace benchscene
