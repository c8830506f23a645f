// Cost of the decorations: UpdateChildSlimes with 1000 decorations on a
// moving surface, and CreateChildObjects(0) building 1000 decorations, against
// one simulation step of the same slime without decorations as the baseline.
// Uses the built asset tree (SLIMETOY_ASSETS, else the one beside bench/).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "data/ChildElement.h"
#include "data/ChildElementData.h"
#include "data/MaterialData.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/input/FingerInput.h"
#include "engine/platform/EngineComponents.h"
#include "sim/SlimeScene.h"
#include "sim/SlimeSimulation.h"

using namespace engine;
using namespace slimetoy;

namespace {

constexpr int kDecorations = 1000;

void UseBuiltAssets() {
  if (std::getenv("SLIMETOY_ASSETS")) return;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) Paths::SetAssetDir((exe.parent_path().parent_path() / "assets").string());
}

// A slime with one set of `count` shipped decorations (none for count 0).
struct Fixture {
  explicit Fixture(int count) {
    UseBuiltAssets();
    RegisterEngineComponents(ComponentRegistry::Instance());  // the decoration template's components
    log::SetStderr(false);
    Time::Reset();
    FingerInput::Reset();
    Random::Seed(5);
    s = BuildSlimeScene(scene);
    game = s.game;
    if (count > 0) {
      ChildElementData d;
      d.childObject = "Star";
      d.childCount = count;
      d.allowChild3dRotation = true;
      d.allowChildStretch = true;
      d.childMaterials.emplace();
      d.childMaterials->emplace_back(MaterialData(Resources::Load<Material>("Materials/ChildStarPink").get()));
      d.childMaterials->emplace_back(MaterialData(Resources::Load<Material>("Materials/ChildStarMint").get()));
      game->childData.emplace();
      game->childData->emplace_back(d);
    }
    game->Init();
  }
  void Frame() {
    Time::BeginFrame(1.0f / 30);
    FingerInput::Update();
    scene.Frame();
  }
  // Surface states of a real drag, to alternate between.
  std::vector<std::vector<Vec3>> DragSnapshots(int frames) {
    std::vector<std::vector<Vec3>> out;
    Vec3 c = s.camera->WorldToScreenPoint({0, 0, 0});
    FingerInput::FingerDown(0, {c.x, c.y});
    for (int f = 0; f < frames; ++f) {
      Frame();
      FingerInput::FingerMove(0, {c.x + 6.0f * static_cast<float>(f % 20), c.y + 3.0f * static_cast<float>(f % 7)});
      out.emplace_back(game->newPos.begin(), game->newPos.end());
    }
    FingerInput::FingerUp(0);
    Frame();
    return out;
  }

  Scene scene;
  SlimeScene s;
  SlimeSimulation* game = nullptr;
};

// Baseline: one per-frame step of the slime without decorations.
void BM_StepWithoutDecorations(benchmark::State& state) {
  Fixture f(0);
  for (auto _ : state) f.game->OnUpdate();
}
BENCHMARK(BM_StepWithoutDecorations);

// The same step carrying 1000 decorations (UpdateChildSlimes included).
void BM_StepWith1000Decorations(benchmark::State& state) {
  Fixture f(kDecorations);
  if (f.game->children->at(0).size() != static_cast<size_t>(kDecorations)) state.SkipWithError("set not built");
  for (auto _ : state) f.game->OnUpdate();
}
BENCHMARK(BM_StepWith1000Decorations);

// UpdateChildSlimes alone, the surface switching between states of a drag.
void BM_UpdateChildSlimes1000(benchmark::State& state) {
  Fixture f(kDecorations);
  std::vector<std::vector<Vec3>> frames = f.DragSnapshots(16);
  size_t i = 0;
  for (auto _ : state) {
    f.game->newPos = frames[i++ % frames.size()];
    f.game->UpdateChildSlimes();
  }
  state.SetItemsProcessed(state.iterations() * kDecorations);
}
BENCHMARK(BM_UpdateChildSlimes1000);

// CreateChildObjects(0) building 1000 decorations (the old ones cleared
// and freed outside the timing).
void BM_CreateChildObjects1000(benchmark::State& state) {
  Fixture f(kDecorations);
  for (auto _ : state) {
    state.PauseTiming();
    f.game->ClearChildren();
    f.scene.FlushDestroyed();
    f.game->currentDecoIndex = 0;
    state.ResumeTiming();
    FrameTask task = f.game->CreateChildObjects(0);
    while (task.Resume()) {
    }
  }
  state.SetItemsProcessed(state.iterations() * kDecorations);
}
BENCHMARK(BM_CreateChildObjects1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
