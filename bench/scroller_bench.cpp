// Cost of a frame of the scroller showcase (a scroll view over 1000 dynamic
// rows, the scene the tests scroll) while the list scrolls, against the same
// scene at rest and against the scene with its canvas switched off (camera
// and event system only). Each frame is the scene's steps plus drawing
// (headless EGL, llvmpipe); the *Steps variants leave the drawing out, so the
// scroller's own work is not hidden behind the rasteriser. Compare in one run:
//   build/bench/scroller_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchGl.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/gfx/Gl.h"
#include "engine/platform/EngineComponents.h"
#include "engine/ui/RectTransform.h"
#include "ui/FastScroller.h"
#include "ui/WidgetComponents.h"

namespace {

using benchgl::Gl;
using benchgl::Shared;

enum class Mode { Empty, AtRest, Scrolling };

std::unique_ptr<engine::Scene> MakeScene(Mode mode) {
  engine::RegisterEngineComponents(engine::ComponentRegistry::Instance());
  slimetoy::RegisterWidgetComponents(engine::ComponentRegistry::Instance());
  auto scene = std::make_unique<engine::Scene>("ScrollerShowcase");
  scene->BeginLoad();
  engine::SceneLoader::LoadFile(*scene, engine::SceneLoader::PathOf("ScrollerShowcase"));
  scene->EndLoad();
  if (mode == Mode::Empty) scene->FindNode("Canvas")->SetActive(false);
  return scene;
}

// The content scrolls 23 units a frame (a new row every two or three frames),
// back and forth over the first 20000 units of the list.
struct Scroll {
  engine::ui::RectTransform* content;
  float step = 23;
  void Next() {
    float y = content->anchoredPosition.y + step;
    if (y > 20000 || y < 0) step = -step, y += 2 * step;
    content->anchoredPosition.y = y;
  }
};

void RunFrames(benchmark::State& state, Mode mode, bool draw) {
  Gl& gl = Shared();
  gl.context->MakeCurrent();
  auto scene = MakeScene(mode);
  gl.canvas->AttachTo(*gl.renderer, scene.get());
  Scroll scroll{nullptr};
  if (engine::SceneNode* c = scene->FindNode("Content")) scroll.content = c->GetComponent<engine::ui::RectTransform>();
  engine::Time::BeginFrame(1.0f / 60);
  scene->Frame();
  for (auto _ : state) {
    if (mode == Mode::Scrolling) scroll.Next();
    engine::Time::BeginFrame(1.0f / 60);
    scene->Frame();
    if (draw) {
      gl.renderer->RenderFrame(*scene);
      glFinish();  // llvmpipe draws on the CPU: count the drawing, not just its submission
    }
  }
  if (mode != Mode::Empty) {
    const auto& list = *scene->FindNode("Content")->GetComponent<slimetoy::FastScroller>();
    state.counters["rows"] = static_cast<double>(list.items().size());
    state.counters["rowObjects"] = static_cast<double>(list.Node().ChildCount());
  }
  gl.canvas->Detach();
}

void BM_EmptyFrame(benchmark::State& s) { RunFrames(s, Mode::Empty, true); }
void BM_ScrollerAtRest(benchmark::State& s) { RunFrames(s, Mode::AtRest, true); }
void BM_ScrollerScrolling(benchmark::State& s) { RunFrames(s, Mode::Scrolling, true); }
void BM_EmptySteps(benchmark::State& s) { RunFrames(s, Mode::Empty, false); }
void BM_ScrollerAtRestSteps(benchmark::State& s) { RunFrames(s, Mode::AtRest, false); }
void BM_ScrollerScrollingSteps(benchmark::State& s) { RunFrames(s, Mode::Scrolling, false); }

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollerAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollerScrolling)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptySteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollerAtRestSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollerScrollingSteps)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
