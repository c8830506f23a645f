// Slime file codec speed: decoding and encoding a typical slime file and one
// carrying a 300 KB user texture, next to .NET's BinaryFormatter (Mono)
// deserializing and serializing the same files, timed by its own Stopwatch
// loop in the peer program (in memory, after a warm-up: time per call, not the
// process's start). The decoder is timed as callers use it (the direct path)
// and by its graph path alone, which reads every other form. Prints a table of
// the best times, their ratios and the heap allocations of one decode.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>

#include "bench/nrbf_fixtures.h"
#include "data/NrbfDecodePaths.h"
#include "data/NrbfDecoder.h"
#include "data/NrbfEncoder.h"
#include "engine/core/Files.h"

// Every heap allocation of the program, counted.
namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

// The replaced operator new hands out malloc's memory, so free is its match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace slimetoy;

// One slime file under test: the description that Encode starts from and the encoded bytes that
// Decode reads. The name goes into the benchmark names and into the file name handed to the peer.
struct Sample {
  const char* name;
  MainData data;
  std::vector<uint8_t> bytes;
};

// Built on the first call and not changed afterwards, so the references the benchmarks hold stay
// valid. The bytes come from our own encoder, and the peer is timed on these same bytes.
std::vector<Sample>& Samples() {
  static std::vector<Sample> samples = [] {
    std::vector<Sample> s;
    s.push_back({"typical", nrbf_fixtures::Typical(), {}});
    s.push_back({"big_texture", nrbf_fixtures::BigTexture(), {}});
    for (Sample& x : s) x.bytes = nrbf::Encode(x.data);
    return s;
  }();
  return samples;
}

void Decode(benchmark::State& state, size_t index) {
  const Sample& s = Samples()[index];
  for (auto _ : state) benchmark::DoNotOptimize(nrbf::Decode(s.bytes));
  // Throughput counts file bytes here and in Encode, so the two rates for one sample compare
  // directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void DecodeGraph(benchmark::State& state, size_t index) {
  const Sample& s = Samples()[index];
  for (auto _ : state) benchmark::DoNotOptimize(nrbf::DecodeGraph(s.bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

// Heap allocations of one call of `decode` on the sample's bytes.
template <class F>
uint64_t Allocations(const Sample& s, F decode) {
  uint64_t before = g_allocations.load();
  MainData d = decode(std::span<const uint8_t>(s.bytes));
  uint64_t after = g_allocations.load();
  benchmark::DoNotOptimize(d);
  return after - before;
}

void Encode(benchmark::State& state, size_t index) {
  const Sample& s = Samples()[index];
  for (auto _ : state) benchmark::DoNotOptimize(nrbf::Encode(s.data));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

// Keeps the best (lowest) time per benchmark over the repetitions.
class BestTimes : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> best;  // benchmark name -> ns per iteration
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Aggregate rows are skipped: a standard deviation, for one, is usually far below a real
      // time and would win as the lowest.
      if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      // The adjusted time is in the run's own unit and is scaled to ns here: 2.5 microseconds
      // become 2500.
      double ns = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond ? 1e3
                                             : r.time_unit == benchmark::kMillisecond ? 1e6 : 1.0);
      // function_name leaves out the repetition suffix, so the five repetitions share one key such
      // as Decode/typical, which is the key main looks up.
      std::string name = r.run_name.function_name;
      auto [it, fresh] = best.try_emplace(name, ns);
      if (!fresh && ns < it->second) it->second = ns;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (size_t i = 0; i < Samples().size(); ++i) {
    std::string name = Samples()[i].name;
    benchmark::RegisterBenchmark(("Decode/" + name).c_str(), Decode, i)->Repetitions(5)->ReportAggregatesOnly(false);
    benchmark::RegisterBenchmark(("DecodeGraph/" + name).c_str(), DecodeGraph, i)
        ->Repetitions(5)
        ->ReportAggregatesOnly(false);
    benchmark::RegisterBenchmark(("Encode/" + name).c_str(), Encode, i)->Repetitions(5)->ReportAggregatesOnly(false);
  }
  benchmark::Initialize(&argc, argv);
  BestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nHeap allocations of one decode (the record's own included)\n");
  for (const Sample& s : Samples())
    std::printf("%-12s decode %4llu   graph path %4llu\n", s.name,
                static_cast<unsigned long long>(Allocations(s, [](auto b) { return nrbf::Decode(b); })),
                static_cast<unsigned long long>(Allocations(s, [](auto b) { return nrbf::DecodeGraph(b); })));

  std::printf("\nBest of 5, ns per operation (ratio = Mono / ours; above 1 means ours is faster)\n");
  if (!nrbf_fixtures::HavePeer()) {
    std::printf("Mono peer not built (mcs/mono missing at configure time): no comparison.\n");
    return 0;
  }
  std::string dir = std::filesystem::temp_directory_path() / ("slimetoy-nrbf-bench-" + std::to_string(::getpid()));
  std::printf("%-12s %10s %12s %12s %8s\n", "file", "bytes", "ours", "Mono", "ratio");
  for (const Sample& s : Samples()) {
    std::string path = dir + "/" + s.name + ".sdata";
    engine::files::WriteAtomic(path, s.bytes);
    int n = static_cast<int>(std::max<size_t>(50, 4000000 / s.bytes.size()));
    nrbf_fixtures::ProcessResult r = nrbf_fixtures::RunPeer({"bench", path, std::to_string(n)});
    if (r.exitCode != 0) {
      std::printf("%-12s peer failed: %s\n", s.name, r.err.c_str());
      continue;
    }
    double monoRead = 0, monoWrite = 0;
    std::sscanf(r.out.c_str(), "deserialize_ns %lf serialize_ns %lf", &monoRead, &monoWrite);
    double oursRead = reporter.best["Decode/" + std::string(s.name)];
    double graphRead = reporter.best["DecodeGraph/" + std::string(s.name)];
    double oursWrite = reporter.best["Encode/" + std::string(s.name)];
    std::printf("%-12s %10zu %12.0f %12.0f %8.2f   decode vs Deserialize\n", s.name, s.bytes.size(), oursRead, monoRead,
                monoRead / oursRead);
    std::printf("%-12s %10zu %12.0f %12.0f %8.2f   decode, graph path alone, vs Deserialize\n", s.name,
                s.bytes.size(), graphRead, monoRead, monoRead / graphRead);
    std::printf("%-12s %10zu %12.0f %12.0f %8.2f   encode vs Serialize\n", s.name, s.bytes.size(), oursWrite,
                monoWrite, monoWrite / oursWrite);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
