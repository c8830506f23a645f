// Start-up and frame time of the toy itself, headless at 540 x 960 through
// EGL (llvmpipe): building the loop and loading the main scene with the
// default slime up to the end of the first frame (directly, and through the
// loading scene, whose one-second wait passes in headless frames of 1/30 s
// each as fast as they can be drawn), and steady frames of the main scene idle
// and under a dragging finger. Baseline: a frame of an empty scene (one
// camera clearing the screen) in the same run, so the figures read as ratios.
// Run from the build folder (the built asset tree beside it):
//   build/bench/startup_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/GameManager.h"
#include "bench/BenchGameScene.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/FingerInput.h"
#include "engine/platform/InputRouter.h"
#include "engine/platform/MainLoop.h"

namespace {

using benchscene::EmptySceneFrame;
using benchscene::Headless;
using benchscene::LoadGameScene;

void StartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto loop = std::make_unique<engine::MainLoop>(Headless());
    LoadGameScene();
    loop->Run(1);
    state.PauseTiming();
    engine::SceneManager::Reset();
    loop.reset();
    state.ResumeTiming();
  }
}

void StartViaLoadingToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto loop = std::make_unique<engine::MainLoop>(Headless());
    engine::Prefs::Unload();
    engine::Resources::Clear();
    engine::Time::Reset();
    engine::Random::Seed(1);
    slimetoy::App::RegisterToy();
    engine::SceneManager::SetPreloadWaitTicks(-1);  // as in a window: the worker is never waited for
    engine::SceneManager::LoadScene("Loading");
    engine::SceneManager::Tick();
    loop->RunWhile([] { return engine::SceneManager::ActiveScene().Name() != "GameScene"; });
    loop->Run(loop->FramesRun() + 1);
    state.counters["loading_frames"] = static_cast<double>(loop->FramesRun() - 1);
    state.PauseTiming();
    engine::SceneManager::Reset();
    loop.reset();
    state.ResumeTiming();
  }
}

void GameSceneFrame(benchmark::State& state, bool dragging) {
  engine::MainLoop loop(Headless());
  LoadGameScene();
  loop.Run(5);
  int64_t step = 0;
  if (dragging) engine::InputRouter::PointerDown(0, {270, 480});
  for (auto _ : state) {
    if (dragging) {
      // Back and forth across the middle, 3 local units a second.
      float x = 270 + 150 * std::sin(static_cast<float>(step++) * 0.2f);
      engine::InputRouter::PointerMove(0, {x, 480 + 0.5f * (x - 270)});
    }
    loop.Frame();
  }
  engine::InputRouter::ReleaseAll();
  loop.Frame();
  engine::SceneManager::Reset();
  engine::FingerInput::Reset();
  engine::InputRouter::Reset();
}

}  // namespace

BENCHMARK(StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StartViaLoadingToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(EmptySceneFrame)->Name("Frame/EmptyScene_baseline")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GameSceneFrame, idle, false)->Name("Frame/GameScene_idle")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GameSceneFrame, dragging, true)->Name("Frame/GameScene_dragging")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
