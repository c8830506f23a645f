// Cost of mixing one 10 ms output buffer (480 stereo frames at 48 kHz):
// sixteen playing sources against one source as the baseline (and none, the
// fixed cost), plus the main thread's per-frame snapshot of sixteen sources. Sources loop at varied
// pitches so every frame interpolates.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

constexpr size_t kBufferFrames = 480;

std::shared_ptr<AudioClip> Noise(int channels) {
  std::vector<float> s(48000 * static_cast<size_t>(channels));
  uint32_t x = 12345;
  for (float& v : s) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<float>(x >> 8) / 8388608.0f - 1.0f;
  }
  return AudioClip::Create("noise", 48000, channels, std::move(s));
}

struct Rig {
  explicit Rig(int sources) {
    auto mono = Noise(1), stereo = Noise(2);
    for (int i = 0; i < sources; ++i) {
      SceneNode& node = scene.CreateNode("s");
      node.SetPosition({static_cast<float>(i % 5) - 2.0f, 0, 0});
      auto& s = node.AddComponent<AudioSource>();
      s.clip = i % 4 == 3 ? stereo : mono;
      s.loop = true;
      s.volume = 0.3f;
      s.pitch = 0.6f + 0.05f * static_cast<float>(i);
      s.Play();
    }
    mixer.SetOwnsClock(true);
    mixer.Update(AudioSource::AllSources(), 0.0f, 1.0f / 30);
  }
  Scene scene;
  AudioMixer mixer;
  std::vector<float> out = std::vector<float>(2 * kBufferFrames);
};

// Argument: number of playing sources (0 = the mixer's fixed cost alone).
void BM_MixBuffer(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    rig.mixer.Mix(rig.out);
    benchmark::DoNotOptimize(rig.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBufferFrames));
}

void BM_UpdateSixteenSources(benchmark::State& state) {
  Rig rig(16);
  for (auto _ : state) rig.mixer.Update(AudioSource::AllSources(), 0.0f, 1.0f / 30);
}

}  // namespace

BENCHMARK(BM_MixBuffer)->Arg(0)->Arg(1)->Arg(16);
BENCHMARK(BM_UpdateSixteenSources);

BENCHMARK_MAIN();
