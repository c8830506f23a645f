// The application shell's slime change in the real main scene, headless at
// 540 x 960 through EGL: GameManager::ChangeSlime to Slime4 (its file read
// and decoded, the record applied, the surface rebuilt, its two decoration
// sets created), against one simulation step of the same slime at rest in
// the same run, so the change reads as a number of steps. ChangeSlime/
// Slime1_Slime4 changes back and forth (the time is per change), so nothing
// of the slime before can be kept: the other's textures, their HSV values.
// Run from the build folder (the built asset tree beside it):
//   build/bench/shell_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <memory>

#include "app/GameManager.h"
#include "bench/BenchGameScene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/MainLoop.h"
#include "gallery/UIGallery.h"

namespace {

using benchscene::Headless;
using benchscene::LoadGameScene;

// The main scene with Slime4 open, a few frames in.
struct Slime4Scene {
  Slime4Scene() : loop(std::make_unique<engine::MainLoop>(Headless())) {
    LoadGameScene();
    loop->Run(2);
    gm().ChangeSlime("Slime4");
    loop->Run(loop->FramesRun() + 5);
  }
  ~Slime4Scene() {
    engine::SceneManager::Reset();
    loop.reset();
  }
  slimetoy::GameManager& gm() { return *slimetoy::GameManager::Instance(); }
  std::unique_ptr<engine::MainLoop> loop;
};

void BM_SimulationStep(benchmark::State& state) {
  Slime4Scene scene;
  for (auto _ : state) scene.gm().OnUpdate();
}

void BM_ChangeToSlime4(benchmark::State& state) {
  Slime4Scene scene;
  const slimetoy::DataUIElement slime4 = scene.gm().ResolveSlime("Slime4");
  for (auto _ : state) {
    scene.gm().ChangeSlime(slime4);
    // The last slime's decorations are freed at the end of a frame.
    state.PauseTiming();
    scene.loop->Frame();
    state.ResumeTiming();
  }
  state.counters["decorations"] =
      static_cast<double>(scene.gm().SlimeChildren.Get() ? scene.gm().SlimeChildren.Get()->ChildCount() : 0);
}

void BM_ChangeAlternating(benchmark::State& state) {
  Slime4Scene scene;
  const slimetoy::DataUIElement slimes[2] = {scene.gm().ResolveSlime("Slime1"), scene.gm().ResolveSlime("Slime4")};
  int64_t n = 0;
  for (auto _ : state) {
    scene.gm().ChangeSlime(slimes[n++ % 2]);
    state.PauseTiming();
    scene.loop->Frame();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_SimulationStep)->Name("SimulationStep_baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeToSlime4)->Name("ChangeSlime/Slime4")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeAlternating)->Name("ChangeSlime/Slime1_Slime4")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
