// Reading a damaged preferences file: time per byte must not grow with the
// damage. Each run reads a file of N damaged entries (and two sound ones);
// compare the per-entry time across N (a linear reader keeps it flat), and
// against the sound file of the same size as the baseline.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/PrefsFile.h"

namespace {

std::string File(int entries, bool damaged) {
  std::string text = "{\"version\": 1, \"values\": {\n\"FirstLaunch\": {\"int\": 1},\n";
  for (int i = 0; i < entries; ++i)
    text += "\"k" + std::to_string(i) + (damaged ? "\": {\"int\": x},\n" : "\": {\"int\": 7},\n");
  return text + "\"slimeName\": {\"string\": \"Slime3\"}\n}}\n";
}

void ReadDamaged(benchmark::State& state) {
  const std::string text = File(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(engine::ReadPrefsFile(text));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(ReadDamaged)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"entries", "damaged"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
