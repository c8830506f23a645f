// Start-up and frame time of the toy itself, headless at 540 x 960 through
// EGL (llvmpipe): building the loop and loading the main scene with the
// default slime up to the end of the first frame (directly, and through the
// loading scene, whose one-second wait passes in headless frames of 1/30 s
// each as fast as they can be drawn), and steady frames of the main scene idle
// and under a dragging finger. Baseline: a frame of an empty scene (one
// camera clearing the screen) in the same run, so the figures read as ratios.
// Run from the build folder (the built asset tree beside it):
//   build/bench/startup_bench [--benchmark_repetitions=5]
//
// With a display (DISPLAY set, for example Xvfb) the start in a window as a
// user sees it: StartInWindow/AfterLoadingWait is the time from the end of
// the loading scene's one-second wait (its background load starts) to the end
// of the main scene's first frame; "loading_fps" and "loading_cores" are the
// loading scene's frame rate and the processor cores the whole process used
// during the wait (wall clock and getrusage). Its baseline is a window frame
// of the empty scene in the same run (Frame/EmptyWindow_baseline); the figure
// is also given as a multiple of it ("x_empty_frame").
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/GameManager.h"
#include "app/LoadingHandler.h"
#include "bench/BenchGameScene.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/input/FingerInput.h"
#include "engine/platform/InputRouter.h"
#include "engine/gfx/Camera.h"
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

// --- In a window ---------------------------------------------------------------

bool HasDisplay() { return std::getenv("DISPLAY") && *std::getenv("DISPLAY"); }

engine::MainLoopSettings Window() {
  engine::MainLoopSettings s = Headless();
  s.headless = false;
  s.audioDevice = false;
  return s;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return sec(u.ru_utime) + sec(u.ru_stime);
}

// A window's main loop, or null (the benchmark then says why it is skipped).
std::unique_ptr<engine::MainLoop> OpenWindow(benchmark::State& state) {
  if (!HasDisplay()) {
    state.SkipWithError("no display (set DISPLAY, for example to an Xvfb server)");
    return nullptr;
  }
  try {
    return std::make_unique<engine::MainLoop>(Window());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
}

double g_emptyWindowFrame = 0;  // seconds, the best so far

void EmptyWindowFrame(benchmark::State& state) {
  std::unique_ptr<engine::MainLoop> window = OpenWindow(state);
  if (!window) return;
  engine::MainLoop& loop = *window;
  engine::Time::SetVSyncCount(0);
  engine::SceneManager::Reset();
  auto& cam = engine::SceneManager::ActiveScene().CreateNode("MainCamera");
  cam.SetTag("MainCamera");
  cam.AddComponent<engine::Camera>();
  loop.Run(5);
  const auto start = std::chrono::steady_clock::now();
  int64_t n = 0;
  for (auto _ : state) {
    loop.Frame();
    ++n;
  }
  const double perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                          static_cast<double>(std::max<int64_t>(n, 1));
  g_emptyWindowFrame = g_emptyWindowFrame > 0 ? std::min(g_emptyWindowFrame, perFrame) : perFrame;
  engine::SceneManager::Reset();
}

void StartInWindowAfterLoadingWait(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  double fps = 0, cores = 0, total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    std::unique_ptr<engine::MainLoop> loop = OpenWindow(state);
    if (!loop) return;
    engine::Prefs::Unload();
    engine::Resources::Clear();
    engine::Time::Reset();
    engine::Time::SetVSyncCount(1);        // as the toy starts (vertical sync unless --no-vsync)
    engine::Time::SetTargetFrameRate(-1);  // as a fresh process starts
    engine::Random::Seed(1);
    slimetoy::App::RegisterToy();
    engine::SceneManager::SetPreloadWaitTicks(-1);
    engine::SceneManager::LoadScene("Loading");
    engine::SceneManager::Tick();
    slimetoy::LoadingHandler* handler = nullptr;
    if (engine::SceneNode* canvas = engine::SceneManager::ActiveScene().FindNode("Canvas"))
      handler = canvas->GetComponent<slimetoy::LoadingHandler>();
    if (!handler) {
      state.SkipWithError("the loading scene has no LoadingHandler on \"Canvas\"");
      return;
    }
    // The wait: until the handler has started the background load, which it
    // does early in a frame; the wait ends when that frame starts.
    Clock::time_point frameStart = Clock::now();
    loop->SetFrameStart([&frameStart](int64_t) { frameStart = Clock::now(); });
    const Clock::time_point waitStart = Clock::now();
    const double cpuStart = CpuSeconds();
    const int64_t framesStart = loop->FramesRun();
    loop->RunWhile([&] { return !handler->sceneAO; });
    loop->SetFrameStart({});
    const Clock::time_point waitEnd = frameStart;
    const double waitSeconds = std::chrono::duration<double>(waitEnd - waitStart).count();
    fps = static_cast<double>(loop->FramesRun() - framesStart) / waitSeconds;
    cores = (CpuSeconds() - cpuStart) / waitSeconds;
    // Then to the end of the main scene's first frame (Frame: no wait after it).
    loop->RunWhile([] { return engine::SceneManager::ActiveScene().Name() != "GameScene"; });
    loop->Frame();
    const double after = std::chrono::duration<double>(Clock::now() - waitEnd).count();
    state.SetIterationTime(after);
    total += after;
    ++runs;
    state.PauseTiming();
    engine::SceneManager::Reset();
    loop.reset();
    state.ResumeTiming();
  }
  state.counters["loading_fps"] = fps;
  state.counters["loading_cores"] = cores;
  if (g_emptyWindowFrame > 0 && runs > 0) state.counters["x_empty_frame"] = total / static_cast<double>(runs) / g_emptyWindowFrame;
}

void ReportAfterWait(benchmark::State& state) { StartInWindowAfterLoadingWait(state); }

}  // namespace

BENCHMARK(EmptyWindowFrame)->Name("Frame/EmptyWindow_baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ReportAfterWait)
    ->Name("StartInWindow/AfterLoadingWait")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

BENCHMARK(StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StartViaLoadingToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(EmptySceneFrame)->Name("Frame/EmptyScene_baseline")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GameSceneFrame, idle, false)->Name("Frame/GameScene_idle")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GameSceneFrame, dragging, true)->Name("Frame/GameScene_dragging")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
