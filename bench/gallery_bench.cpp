// The slime gallery in the real main scene, headless at 540 x 960 through EGL
// (llvmpipe): a frame while the list scrolls (40 shipped rows, and 100 user
// rows in the other tab) and at rest, against a frame of an empty scene (one
// camera clearing the screen) and the play screen's idle frame in the same
// run; and CreateSlimeList with 40 shipped slimes against 40 shipped and 100
// user slimes, both as the app rebuilds (icons already decoded) and cold
// (every icon decoded). Each frame is the scene's steps plus drawing; the
// frames also report their time as a multiple of the empty frame's best in
// the same run ("x_empty").
// Run from the build folder (the built asset tree beside it):
//   build/bench/gallery_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// and read the "_min" rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "bench/BenchGameScene.h"
#include "data/DataStorage.h"
#include "engine/core/Files.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/gfx/Camera.h"
#include "engine/platform/MainLoop.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/RectTransform.h"
#include "gallery/UIGallery.h"
#include "ui/FastScroller.h"

namespace {

namespace fs = std::filesystem;
using slimetoy::UIGallery;

// User data in a folder of its own holding `userSlimes` copies of a shipped
// slime with its icon.
void UseUserSlimes(int userSlimes) {
  std::error_code ec;
  const std::string data = "/tmp/slimetoy-bench-gallery-" + std::to_string(userSlimes);
  fs::remove_all(data, ec);
  engine::Paths::SetUserDataDir(data);
  for (int i = 0; i < userSlimes; ++i) {
    const std::string name = "_custom_bench_" + std::to_string(1000 + i);
    engine::files::CreateDirectories(slimetoy::DataStorage::GetPersistentFilePath());
    engine::files::CreateDirectories(slimetoy::DataStorage::GetPersistentIconPath());
    fs::copy_file(slimetoy::DataStorage::GetAssetFname("Slime" + std::to_string(1 + i % 40)),
                  slimetoy::DataStorage::GetPersistentFname(name));
    fs::copy_file(slimetoy::DataStorage::GetAssetIconFname("Slime" + std::to_string(1 + i % 40)),
                  slimetoy::DataStorage::GetPersistentIconFname(name));
  }
}

// The main scene after a few frames, a returning user's (the menu shows).
std::unique_ptr<engine::MainLoop> StartGameScene(int userSlimes) {
  auto loop = std::make_unique<engine::MainLoop>(benchscene::Headless());
  UseUserSlimes(userSlimes);
  benchscene::LoadGameScene(/*returningUser=*/true);
  loop->Run(5);
  return loop;
}

void Stop(std::unique_ptr<engine::MainLoop>& loop) {
  engine::SceneManager::Reset();
  loop.reset();
}

double g_emptyFrame = 0;  // seconds, the best empty frame so far

// Times the loop's frames; reports them against the empty frame.
template <class PerFrame>
void TimeFrames(benchmark::State& state, PerFrame frame) {
  int64_t n = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    frame();
    ++n;
  }
  const double perFrame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(std::max<int64_t>(n, 1));
  if (g_emptyFrame > 0) state.counters["x_empty"] = perFrame / g_emptyFrame;
}

void EmptyFrame(benchmark::State& state) {
  engine::MainLoop loop(benchscene::Headless());
  engine::SceneManager::Reset();
  auto& cam = engine::SceneManager::ActiveScene().CreateNode("MainCamera");
  cam.SetTag("MainCamera");
  cam.AddComponent<engine::Camera>();
  loop.Run(5);
  int64_t n = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    loop.Frame();
    ++n;
  }
  const double perFrame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(std::max<int64_t>(n, 1));
  g_emptyFrame = g_emptyFrame > 0 ? std::min(g_emptyFrame, perFrame) : perFrame;
  engine::SceneManager::Reset();
}

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

void PlayScreenFrame(benchmark::State& state) {
  auto loop = StartGameScene(0);
  TimeFrames(state, [&] { loop->Frame(); });
  Stop(loop);
}

// The gallery shown on `group`'s tab; with `scrolling` the list moves 23
// units a frame (a new row every seven frames), back and forth over its whole length.
void GalleryFrame(benchmark::State& state, int userSlimes, UIGallery::Group group, bool scrolling) {
  auto loop = StartGameScene(userSlimes);
  slimetoy::GameManager::Instance()->ShowSlimeSelection();
  UIGallery& gallery = *UIGallery::Instance();
  gallery.ChangeGroup(group);
  loop->Run(loop->FramesRun() + 3);
  slimetoy::FastScroller& list = *gallery.GroupScroller(group);
  auto& content = *list.Node().GetComponent<engine::ui::RectTransform>();
  const float range = content.rect().height - engine::ui::CanvasRectOf(*list.Node().Parent()).height;
  float step = 23;
  TimeFrames(state, [&] {
    if (scrolling) {
      float y = content.anchoredPosition.y + step;
      if (y > range || y < 0) step = -step, y += 2 * step;
      content.anchoredPosition.y = y;
    }
    loop->Frame();
  });
  state.counters["rows"] = static_cast<double>(list.Node().ChildCount());
  state.counters["ui_draws"] = loop->Canvas().LastStats().drawCalls;
  Stop(loop);
}

// CreateSlimeList and the freeing of the rows it replaced (at the frame's end
// in the app); `cold` forgets the decoded icons first.
void CreateSlimeList(benchmark::State& state, int userSlimes, bool cold) {
  auto loop = StartGameScene(userSlimes);
  UIGallery& gallery = *UIGallery::Instance();
  engine::Scene& scene = gallery.GetScene();
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      gallery.slimeImages.clear();
      state.ResumeTiming();
    }
    gallery.CreateSlimeList();
    scene.FlushDestroyed();
  }
  state.counters["slimes"] = static_cast<double>(gallery.nameToSlimeDict.size());
  Stop(loop);
}

}  // namespace

BENCHMARK(EmptyFrame)->Name("Frame/EmptyScene_baseline")->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);
BENCHMARK(PlayScreenFrame)->Name("Frame/PlayScreen_idle")->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);
BENCHMARK_CAPTURE(GalleryFrame, rest, 0, UIGallery::Group::Default, false)
    ->Name("Frame/Gallery_40_atRest")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min);
BENCHMARK_CAPTURE(GalleryFrame, scrolling, 0, UIGallery::Group::Default, true)
    ->Name("Frame/Gallery_40_scrolling")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min);
BENCHMARK_CAPTURE(GalleryFrame, user, 100, UIGallery::Group::User, true)
    ->Name("Frame/Gallery_100user_scrolling")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min);
BENCHMARK_CAPTURE(CreateSlimeList, shipped, 0, false)
    ->Name("CreateSlimeList/40shipped_baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CreateSlimeList, withUser, 100, false)
    ->Name("CreateSlimeList/40shipped_100user")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CreateSlimeList, shippedCold, 0, true)
    ->Name("CreateSlimeList/40shipped_iconsDecoded")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CreateSlimeList, withUserCold, 100, true)
    ->Name("CreateSlimeList/40shipped_100user_iconsDecoded")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
