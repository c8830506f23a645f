// Cost of one per-frame step of the slime simulation (SlimeSimulation::OnUpdate),
// in the headless slime scene the tests use. Baseline: the idle step. Every
// other case also reports its time as a multiple of the idle step measured in
// the same run ("x_idle").
//
// Reference/...: the same step written plainly in C (bench/reference), on the
// same sheet with the same fingers; Step/... then reports its time as a
// multiple of the reference's best in the same run ("x_reference"): a fast
// finger with Med protection on a refracting slime, and eight of them.
//
//   build-*/bench/sim_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// and read the "_min" rows: the best of the repetitions, least disturbed by
// whatever else the machine runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>
#include <memory>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "bench/reference/SlimeStepReference.h"
#include "engine/input/FingerInput.h"
#include "sim/SlimeScene.h"
#include "sim/SlimeSimulation.h"

namespace {

using slimetoy::FlipProtectionLevel;
using slimetoy::SlimeSimulation;

double g_idleSeconds = 0;  // per step, the best BM_StepIdle repetition so far

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

struct Bench {
  Bench() {
    engine::Time::Reset();
    engine::Screen::Reset();
    engine::FingerInput::Reset();
    engine::Random::Seed(1);
    scene = std::make_unique<engine::Scene>("Bench");
    s = slimetoy::BuildSlimeScene(*scene);
  }
  ~Bench() {
    scene.reset();
    engine::FingerInput::Reset();
  }
  SlimeSimulation& sim() { return *s.game; }
  engine::Vec2 Screen(float x, float y) const {
    const engine::Vec3 p = s.camera->WorldToScreenPoint({x, y, 0});
    return {p.x, p.y};
  }
  // One frame: clock, the finger feed, the step.
  void Step() {
    engine::Time::BeginFrame(1.0f / 30.0f);
    engine::FingerInput::Update();
    sim().OnUpdate();
  }
  std::unique_ptr<engine::Scene> scene;
  slimetoy::SlimeScene s;
};

// Runs the timed loop; `perStep` prepares each step (untimed work is negligible).
template <class PerStep>
double Measure(benchmark::State& state, Bench& b, PerStep perStep) {
  int64_t n = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    perStep(n++);
    b.Step();
    benchmark::DoNotOptimize(b.sim().newPos.data());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return n ? seconds / static_cast<double>(n) : 0;
}

void Report(benchmark::State& state, double perStep) {
  if (g_idleSeconds > 0) state.counters["x_idle"] = perStep / g_idleSeconds;
}

void BM_StepIdle(benchmark::State& state) {
  Bench b;
  b.sim().Init();
  for (int i = 0; i < 30; ++i) b.Step();
  const double perStep = Measure(state, b, [](int64_t) {});
  g_idleSeconds = g_idleSeconds > 0 ? std::min(g_idleSeconds, perStep) : perStep;
}
BENCHMARK(BM_StepIdle)->ComputeStatistics("min", Min);

// One finger dragged back and forth by 2 local units per step: five sub-steps.
void FastFinger(benchmark::State& state, FlipProtectionLevel level, float refraction) {
  Bench b;
  b.sim().parameters.flipProtectionLevel = level;
  b.sim().parameters.refractionLevel = refraction;
  b.sim().Init();
  engine::FingerInput::FingerDown(0, b.Screen(-1, 0));
  b.Step();
  const engine::Vec2 left = b.Screen(-1, 0), right = b.Screen(1, 0);
  Report(state, Measure(state, b, [&](int64_t n) { engine::FingerInput::FingerMove(0, n % 2 ? left : right); }));
}

void BM_StepFastFinger(benchmark::State& state) {
  FastFinger(state, static_cast<FlipProtectionLevel>(state.range(0)), 0);
}
BENCHMARK(BM_StepFastFinger)->ArgName("protection")->Arg(0)->Arg(50)->Arg(75)->Arg(100)->ComputeStatistics("min", Min);

// The goal case: a fast finger with Med protection on a refracting slime.
void BM_StepFastFingerMedRefraction(benchmark::State& state) { FastFinger(state, FlipProtectionLevel::Med, 0.5f); }
BENCHMARK(BM_StepFastFingerMedRefraction)->ComputeStatistics("min", Min);

// A clear slime with standing bubbles (and a bubble try every step).
void BM_StepRefractionStandingBubbles(benchmark::State& state) {
  Bench b;
  b.sim().parameters.refractionLevel = 0.5f;
  b.sim().parameters.isStickyBubble = true;
  b.sim().parameters.bubbleFrequency = 1;
  b.sim().Init();
  for (int i = 0; i < 300; ++i) b.Step();
  int standing = 0;
  for (const auto& v : b.sim().vecData) standing += v.childBubbles.has_value();
  state.counters["bubbles"] = standing;
  Report(state, Measure(state, b, [](int64_t) {}));
}
BENCHMARK(BM_StepRefractionStandingBubbles)->ComputeStatistics("min", Min);

// --- Against the plain C reference ----------------------------------------------

// Best reference time per step of each scenario so far (index: finger count > 1).
double g_referenceSeconds[2] = {0, 0};

// `fingers` fingers on a ring around the centre (one: at the centre), each
// swung 2 local units per step between two points: five sub-steps each.
struct SwingScene {
  explicit SwingScene(int fingers) {
    b.sim().parameters.flipProtectionLevel = FlipProtectionLevel::Med;
    b.sim().parameters.refractionLevel = 0.5f;
    b.sim().Init();
    for (int f = 0; f < fingers; ++f) {
      const float a = 6.2831853f * static_cast<float>(f) / static_cast<float>(fingers);
      const float r = fingers == 1 ? 0.0f : 2.5f;
      const float x = r * std::cos(a), y = r * std::sin(a);
      left.push_back(b.Screen(x - 1, y));
      right.push_back(b.Screen(x + 1, y));
      engine::FingerInput::FingerDown(f, left.back());
    }
    b.Step();
  }
  void Feed(int64_t n) {
    for (size_t f = 0; f < left.size(); ++f)
      engine::FingerInput::FingerMove(static_cast<int>(f), n % 2 ? left[f] : right[f]);
  }
  Bench b;
  std::vector<engine::Vec2> left, right;
};

void BM_Reference(benchmark::State& state) {
  const int fingers = static_cast<int>(state.range(0));
  SwingScene scene(fingers);
  slimeref::Reference ref(scene.b.sim());
  // The fingers of the two alternating frames, converted once as the step converts them.
  std::vector<RefFinger> frames[2];
  for (int k = 0; k < 2; ++k) {
    scene.Feed(k);
    engine::Time::BeginFrame(1.0f / 30.0f);
    engine::FingerInput::Update();
    frames[k] = slimeref::Reference::Fingers(scene.b.sim());
  }
  int64_t n = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    ref.Step(frames[n++ % 2]);
    benchmark::DoNotOptimize(ref.State().newPos);
  }
  const double perStep =
      n ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(n) : 0;
  double& best = g_referenceSeconds[fingers > 1];
  best = best > 0 ? std::min(best, perStep) : perStep;
}
BENCHMARK(BM_Reference)->Name("Reference/MedRefraction")->ArgName("fingers")->Arg(1)->Arg(8)->ComputeStatistics("min", Min);

void BM_Step(benchmark::State& state) {
  const int fingers = static_cast<int>(state.range(0));
  SwingScene scene(fingers);
  const double perStep = Measure(state, scene.b, [&](int64_t n) { scene.Feed(n); });
  Report(state, perStep);
  const double ref = g_referenceSeconds[fingers > 1];
  if (ref > 0) state.counters["x_reference"] = perStep / ref;
}
BENCHMARK(BM_Step)->Name("Step/MedRefraction")->ArgName("fingers")->Arg(1)->Arg(8)->ComputeStatistics("min", Min);

}  // namespace

BENCHMARK_MAIN();
