// Cost of the easing curves: Apply over every curve, against a plain linear
// interpolation of the same values as the baseline.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Math.h"
#include "util/Easings.h"

using slimetoy::EaseFunc;
using slimetoy::Easings;

namespace {

// Curves are made by casting 0 to 30 to EaseFunc, so this count has to follow the enumeration.
constexpr int kCurves = 31;
constexpr int kSamples = 64;

// Evenly spaced times from -0.1 (i = 0) to 1.1 (i = 63: 1.2 * 63 / 63 - 0.1). With the duration of
// 1 used below, the samples also cover times before the start and after the end.
std::vector<float> Times() {
  std::vector<float> t(kSamples);
  for (int i = 0; i < kSamples; ++i) t[i] = 1.2f * static_cast<float>(i) / (kSamples - 1) - 0.1f;
  return t;
}

// Repeats the same interpolation once per curve, so an iteration handles 31 * 64 = 1984 items, as
// in BM_ApplyAllCurves, and the two times compare directly.
void BM_LerpBaseline(benchmark::State& state) {
  std::vector<float> times = Times();
  for (auto _ : state) {
    for (int c = 0; c < kCurves; ++c)
      for (float t : times) benchmark::DoNotOptimize(engine::mathf::Lerp(0.0f, 10.0f, t));
  }
  state.SetItemsProcessed(state.iterations() * kCurves * kSamples);
}
BENCHMARK(BM_LerpBaseline);

void BM_ApplyAllCurves(benchmark::State& state) {
  std::vector<float> times = Times();
  for (auto _ : state) {
    for (int c = 0; c < kCurves; ++c)
      for (float t : times) benchmark::DoNotOptimize(Easings::Apply(0.0f, 10.0f, t, 1.0f, static_cast<EaseFunc>(c)));
  }
  state.SetItemsProcessed(state.iterations() * kCurves * kSamples);
}
BENCHMARK(BM_ApplyAllCurves);

// One curve at a time, to spot an expensive one.
void BM_ApplyCurve(benchmark::State& state) {
  auto func = static_cast<EaseFunc>(state.range(0));
  std::vector<float> times = Times();
  for (auto _ : state)
    for (float t : times) benchmark::DoNotOptimize(Easings::Apply(0.0f, 10.0f, t, 1.0f, func));
  state.SetItemsProcessed(state.iterations() * kSamples);
}
// DenseRange includes both ends, so the arguments run from 0 to 30, one run per curve.
BENCHMARK(BM_ApplyCurve)->DenseRange(0, kCurves - 1);

void BM_ApplyVec3(benchmark::State& state) {
  std::vector<float> times = Times();
  engine::Vec3 a{0, 1, 2}, b{3, -4, 5};
  for (auto _ : state)
    for (float t : times) benchmark::DoNotOptimize(Easings::Apply(a, b, t, 1.0f, EaseFunc::ElasticEaseOut));
  // An item here is a whole vector, not a component: 64 per iteration.
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ApplyVec3);

}  // namespace

BENCHMARK_MAIN();
