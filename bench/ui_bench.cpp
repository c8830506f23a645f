// Cost of the interface per frame: the showcase scene's canvas laid out and
// drawn (headless EGL, llvmpipe) against the same frame with an empty canvas
// as the baseline; plus the layout-and-batching part alone, without GL.
// Compare the three in one run:
//   build/bench/ui_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The scene is read from $SLIMETOY_SOURCE_DIR/assets or the asset folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/BenchGl.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Files.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/gfx/Gl.h"
#include "engine/platform/EngineComponents.h"

namespace {

using benchgl::Gl;
using benchgl::Shared;

std::string ShowcaseFile() {
  if (const char* src = std::getenv("SLIMETOY_SOURCE_DIR"); src && *src) {
    std::string p = std::string(src) + "/assets/Scenes/Showcase.scene.json";
    if (engine::files::Exists(p)) return p;
  }
  return engine::SceneLoader::PathOf("Showcase");
}

// The showcase, or the same scene with its canvas switched off (camera, event
// system and demo still there): the difference is the interface's cost.
std::unique_ptr<engine::Scene> MakeScene(bool withCanvas) {
  engine::RegisterEngineComponents(engine::ComponentRegistry::Instance());
  auto scene = std::make_unique<engine::Scene>("Showcase");
  scene->BeginLoad();
  engine::SceneLoader::LoadFile(*scene, ShowcaseFile());
  scene->EndLoad();
  if (!withCanvas) scene->FindNode("Canvas")->SetActive(false);
  return scene;
}

void RunFrames(benchmark::State& state, bool withCanvas) {
  Gl& gl = Shared();
  gl.context->MakeCurrent();
  auto scene = MakeScene(withCanvas);
  gl.canvas->AttachTo(*gl.renderer, scene.get());
  for (auto _ : state) {
    engine::Time::BeginFrame(1.0f / 60);
    scene->Frame();
    gl.renderer->RenderFrame(*scene);
    glFinish();  // llvmpipe draws on the CPU: count the drawing, not just its submission
  }
  state.counters["quads"] = gl.canvas->LastStats().quads;
  state.counters["drawCalls"] = gl.canvas->LastStats().drawCalls;
  gl.canvas->Detach();
}

void BM_EmptyFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_ShowcaseFrame(benchmark::State& state) { RunFrames(state, true); }

// Layout passes and quad building for every canvas, no GL calls.
void BM_ShowcaseLayoutAndBatch(benchmark::State& state) {
  Gl& gl = Shared();
  gl.context->MakeCurrent();
  auto scene = MakeScene(true);
  engine::Time::BeginFrame(1.0f / 60);
  scene->Frame();
  for (auto _ : state) gl.canvas->Build(*scene);
  state.counters["quads"] = gl.canvas->LastStats().quads;
}

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowcaseFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowcaseLayoutAndBatch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
