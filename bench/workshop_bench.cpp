// Whole frames of the real main scene, headless at 540 x 960 through EGL,
// while a finger circles on the slime: a play frame of the Classic base
// (the baseline) against workshop frames of the same slime in each stir
// stage (the base settling in, the colour spot spreading, decorations
// growing in with their pop and drips). The stages are held open for the
// measurement by a long stir duration; earlier stages are run ahead with
// the development shortcut. Read the stages as ratios to the baseline.
// Also the colour row's honest swatches against one tint of the texture.
// Each frame row counts the draws of its last frame: `scene_draws` (the
// slime, its spot and decorations) and `ui_draws` (the interface).
// Run from the build folder (the built asset tree beside it), best of five:
//   build/bench/workshop_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// and read the "_min" rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/GameManager.h"
#include "app/InitializationData.h"
#include "bench/BenchGameScene.h"
#include "create/DataCreator.h"
#include "create/UIElementButton.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/gfx/GlRenderer.h"
#include "engine/gfx/Material.h"
#include "engine/input/KeyState.h"
#include "engine/platform/InputRouter.h"
#include "engine/platform/MainLoop.h"
#include "engine/ui/CanvasRenderer.h"
#include "util/CommonUtils.h"

namespace {

using slimetoy::DataCreator;
using State = DataCreator::State;

// Long enough that no stage ends while it is measured (stir seconds per unit).
constexpr float kHeldStir = 1000;

struct WorkshopScene {
  WorkshopScene() : loop(std::make_unique<engine::MainLoop>(benchscene::Headless())) {
    benchscene::LoadGameScene();
    loop->Run(3);
    engine::InputRouter::PointerDown(0, At(0));
  }
  ~WorkshopScene() {
    engine::InputRouter::ReleaseAll();
    engine::KeyState::SetLeftShift(false);
    slimetoy::CommonUtils::editorKeys = false;
    engine::SceneManager::Reset();
    loop.reset();
  }
  slimetoy::GameManager& gm() { return *slimetoy::GameManager::Instance(); }
  DataCreator& creator() { return *DataCreator::Instance(); }
  const slimetoy::InitializationData& catalogue() { return *slimetoy::InitializationData::Instance(); }

  // The finger's place on a circle around the slime's middle, frame by frame.
  static engine::Vec2 At(int step) {
    const float a = static_cast<float>(step) * 0.35f;
    return {270 + 110 * std::cos(a), 480 + 110 * std::sin(a)};
  }
  void StirFrame() {
    engine::InputRouter::PointerMove(0, At(++step));
    loop->Frame();
  }
  // Frames with the stage run ahead until the workshop reaches `s`.
  void RunAheadTo(State s) {
    slimetoy::CommonUtils::editorKeys = true;
    engine::KeyState::SetLeftShift(true);
    for (int i = 0; i < 400 && creator().state != s; ++i) StirFrame();
    engine::KeyState::SetLeftShift(false);
    Relift();
  }
  // A stage's end and a slime change let go of the fingers on the slime: touch again.
  void Relift() {
    engine::InputRouter::PointerUp(0);
    loop->Frame();
    engine::InputRouter::PointerDown(0, At(step));
  }
  slimetoy::UIElementButton& ButtonOf(const slimetoy::UIElement& option) {
    return *creator().elementsToButtons.at(&option);
  }
  // The workshop entered and the Classic base chosen, its stir held open.
  void EnterWithClassic(float stirFactor) {
    gm().OnCreateStart();
    loop->Run(loop->FramesRun() + 3);
    creator().StirDurationFactor = stirFactor;
    creator().OnCreateProto(ButtonOf(catalogue().protos[0]));
    loop->Run(loop->FramesRun() + 3);  // the base is in
    Relift();
    for (int i = 0; i < 80; ++i) StirFrame();  // poured in, stirring
  }

  // The draws of the frame run last.
  void CountDraws(benchmark::State& state) {
    state.counters["scene_draws"] = loop->Renderer().LastStats().drawCalls;
    state.counters["ui_draws"] = loop->Canvas().LastStats().drawCalls;
  }

  std::unique_ptr<engine::MainLoop> loop;
  int step = 0;
};

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

void BM_PlayFrame(benchmark::State& state) {
  WorkshopScene scene;
  scene.gm().ChangeSlime(scene.catalogue().protos[0].name);
  scene.gm().Simulation().ChangeSlimeColor(scene.catalogue().protos[0].color);
  scene.Relift();
  for (int i = 0; i < 30; ++i) scene.StirFrame();
  for (auto _ : state) scene.StirFrame();
  if (!scene.gm().Simulation().IsFingerActive()) state.SkipWithError("no finger stirred");
  scene.CountDraws(state);
}

// The play screen of a shipped slime with 60 decorations (stars in two
// colours): what a slime with decorations costs to draw while played.
void BM_PlayFrameDecorated(benchmark::State& state) {
  WorkshopScene scene;
  scene.gm().ChangeSlime("Slime4");
  scene.Relift();
  for (int i = 0; i < 30; ++i) scene.StirFrame();
  for (auto _ : state) scene.StirFrame();
  if (!scene.gm().Simulation().IsFingerActive()) state.SkipWithError("no finger stirred");
  scene.CountDraws(state);
  state.counters["decorations"] = static_cast<double>(
      scene.gm().Simulation().children && !scene.gm().Simulation().children->empty() ? scene.gm().Simulation().children->front().size() : 0);
}

void BM_BaseStirFrame(benchmark::State& state) {
  WorkshopScene scene;
  scene.EnterWithClassic(kHeldStir);
  for (auto _ : state) scene.StirFrame();
  if (!scene.gm().Simulation().IsFingerActive()) state.SkipWithError("no finger stirred");
  if (scene.creator().state != State::ProtoStir) state.SkipWithError("the base stage ended while measured");
  scene.CountDraws(state);
}

void BM_ColorStirFrame(benchmark::State& state) {
  WorkshopScene scene;
  // range(0) = 0: the spot as a hard-edged alpha test (its look before the soft edge), to compare.
  const auto spot = engine::Resources::Load<engine::Material>("Materials/Spot");
  const float softness = spot->GetFloat("_EdgeSoftness");
  if (state.range(0) == 0) spot->SetFloat("_EdgeSoftness", 0);
  scene.EnterWithClassic(5);
  scene.RunAheadTo(State::ColorSelect);
  scene.creator().StirDurationFactor = kHeldStir;
  scene.creator().OnCreateColor(scene.ButtonOf(scene.catalogue().protoColors[2]));
  for (int i = 0; i < 40; ++i) scene.StirFrame();  // the spot is in and spreads
  for (auto _ : state) scene.StirFrame();
  if (!scene.gm().Simulation().IsFingerActive()) state.SkipWithError("no finger stirred");
  if (scene.creator().state != State::ColorStir) state.SkipWithError("the colour stage ended while measured");
  scene.CountDraws(state);
  spot->SetFloat("_EdgeSoftness", softness);
}

void BM_DecorationStirFrame(benchmark::State& state) {
  WorkshopScene scene;
  scene.EnterWithClassic(5);
  scene.RunAheadTo(State::ColorSelect);
  scene.creator().OnCreateColor(scene.ButtonOf(scene.catalogue().protoColors[2]));
  scene.RunAheadTo(State::ChildrenSelect);
  // Stars in their own colours; 60 of them over 400 stirred frames, so they keep growing in.
  scene.creator().StirDurationFactor = 40;
  scene.creator().OnCreateChildren(scene.ButtonOf(scene.catalogue().decos[1]));
  scene.creator().OnCreateChildColorDone();
  for (int i = 0; i < 10; ++i) scene.StirFrame();
  for (auto _ : state) scene.StirFrame();
  if (!scene.gm().Simulation().IsFingerActive()) state.SkipWithError("no finger stirred");
  scene.CountDraws(state);
  state.counters["decorations"] = static_cast<double>(
      scene.gm().Simulation().children && !scene.gm().Simulation().children->empty() ? scene.gm().Simulation().children->back().size() : 0);
}

// The colour row's swatches, each the base's texture tinted with its option
// and averaged (on a sample), against one tint of the whole texture (what
// choosing a colour costs anyway): the price of honest swatches when the row opens.
void BM_OneTint(benchmark::State& state) {
  WorkshopScene scene;
  scene.gm().ChangeSlime(scene.catalogue().protos[0].name);
  for (auto _ : state) scene.gm().Simulation().ChangeSlimeColor(scene.catalogue().protoColors[1].buttonColor);
}

void BM_HonestSwatches(benchmark::State& state) {
  WorkshopScene scene;
  scene.EnterWithClassic(5);
  scene.RunAheadTo(State::ColorSelect);
  for (auto _ : state) scene.creator().ShowHonestSwatches();
  state.counters["swatches"] = static_cast<double>(scene.catalogue().protoColors.size() - 1);
}

}  // namespace

BENCHMARK(BM_OneTint)->Name("ColourRow/OneTint_baseline")->Unit(benchmark::kMicrosecond)->Iterations(100);
BENCHMARK(BM_HonestSwatches)->Name("ColourRow/HonestSwatches")->Unit(benchmark::kMicrosecond)->Iterations(100);
BENCHMARK(BM_PlayFrame)->Name("PlayFrame_baseline")->Unit(benchmark::kMicrosecond)->Iterations(300)->ComputeStatistics("min", Min);
BENCHMARK(BM_PlayFrameDecorated)
    ->Name("PlayFrame/Slime4_decorated")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300)
    ->ComputeStatistics("min", Min);
BENCHMARK(BM_BaseStirFrame)
    ->Name("WorkshopFrame/BaseStir")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300)
    ->ComputeStatistics("min", Min);
BENCHMARK(BM_ColorStirFrame)
    ->Name("WorkshopFrame/ColorStir_spot")
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300)
    ->ComputeStatistics("min", Min);
BENCHMARK(BM_ColorStirFrame)
    ->Name("WorkshopFrame/ColorStir_hardSpot")
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300)
    ->ComputeStatistics("min", Min);
BENCHMARK(BM_DecorationStirFrame)
    ->Name("WorkshopFrame/DecorationStir_growing")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300)
    ->ComputeStatistics("min", Min);

BENCHMARK_MAIN();
