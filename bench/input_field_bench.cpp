// Cost of long texts in an input field: a 1 MB paste into a one-line field
// (as the import dialog's), 100 k characters typed one by one, and a long
// read-only wrapped field in a scrolled view (as the share dialog's), each
// with the frames after it (the scene's step, layout and quads, and the GL
// draw on headless EGL). Beside the time, the heap the field keeps
// (mallinfo2, bytes in use after the run minus before) and the peak resident
// size of the process; run one benchmark per process for a clean peak:
//   build/bench/input_field_bench --benchmark_filter=BM_Paste1MB
// The baseline of the same run is BM_EmptyFieldFrame: a frame with the field empty.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/BenchGl.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/gfx/Gl.h"
#include "engine/platform/EngineComponents.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

namespace {

using nlohmann::json;

// The import dialog's field and the share dialog's string, side by side.
json Document() {
  json single = {{"name", "Single"},
                 {"components",
                  {{{"type", "RectTransform"}, {"anchor", "top"}, {"position", {0, -100}}, {"size", {460, 56}}},
                   {{"type", "Image"}, {"color", {0.97, 0.96, 1, 1}}},
                   {{"type", "InputField"}, {"textComponent", "TextArea/Text"}}}},
                 {"children",
                  {{{"name", "TextArea"},
                    {"components", {{{"type", "RectTransform"}, {"anchor", "stretch"}, {"size", {-24, -8}}},
                                    {{"type", "RectMask"}}}},
                    {"children",
                     {{{"name", "Text"},
                       {"components",
                        {{{"type", "RectTransform"}, {"anchor", "stretch"}},
                         {{"type", "Text"}, {"fontSize", 20}, {"alignment", "MiddleLeft"}, {"wrap", "Overflow"}}}}}}}}}}};
  json wrapped = {
      {"name", "Box"},
      {"components",
       {{{"type", "RectTransform"}, {"anchor", "top"}, {"position", {0, -200}}, {"size", {460, 200}}},
        {{"type", "Image"}},
        {{"type", "ScrollView"}, {"content", "Viewport/Long"}, {"viewport", "Viewport"}, {"horizontal", false}}}},
      {"children",
       {{{"name", "Viewport"},
         {"components", {{{"type", "RectTransform"}, {"anchor", "stretch"}}, {{"type", "RectMask"}}}},
         {"children",
          {{{"name", "Long"},
            {"components",
             {{{"type", "RectTransform"}, {"anchor", "top-stretch"}, {"size", {0, 40}}},
              {{"type", "Text"}, {"fontSize", 14}, {"wrap", "Wrap"}, {"verticalOverflow", "Overflow"}},
              {{"type", "ContentSizeFitter"}, {"verticalFit", "PreferredSize"}},
              {{"type", "InputField"}, {"textComponent", "."}, {"readOnly", true}}}}}}}}}}};
  return {{"nodes",
           {{{"name", "EventSystem"}, {"components", {{{"type", "EventSystem"}}}}},
            {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", {single, wrapped}}}}}};
}

struct Field {
  std::unique_ptr<engine::Scene> scene;
  engine::ui::EventSystem* es = nullptr;
  engine::ui::InputField* single = nullptr;
  engine::ui::InputField* wrapped = nullptr;

  Field() {
    engine::RegisterEngineComponents(engine::ComponentRegistry::Instance());
    scene = std::make_unique<engine::Scene>("Field");
    scene->BeginLoad();
    engine::SceneLoader::Build(*scene, Document());
    scene->EndLoad();
    es = scene->FindNode("EventSystem", true)->GetComponent<engine::ui::EventSystem>();
    single = scene->FindNode("Single", true)->GetComponent<engine::ui::InputField>();
    wrapped = scene->FindNode("Long", true)->GetComponent<engine::ui::InputField>();
    benchgl::Shared().canvas->AttachTo(*benchgl::Shared().renderer, scene.get());
    Frame();
  }
  ~Field() { benchgl::Shared().canvas->Detach(); }
  void Frame() {
    engine::Time::BeginFrame(1.0f / 60);
    scene->Frame();
    benchgl::Shared().renderer->RenderFrame(*scene);
    glFinish();
  }
};

size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

double PeakResidentMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

std::string Filler(size_t bytes) {
  std::string s;
  s.reserve(bytes);
  const std::string word = "Slime-Share_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  while (s.size() < bytes) s += word;
  s.resize(bytes);
  return s;
}

void Report(benchmark::State& state, size_t heapBefore) {
  state.counters["heapKeptMB"] = static_cast<double>(HeapInUse() - heapBefore) / (1024.0 * 1024.0);
  state.counters["peakRssMB"] = PeakResidentMb();
  state.counters["quads"] = benchgl::Shared().canvas->LastStats().quads;
}

// A frame with the field focused and empty: the baseline.
void BM_EmptyFieldFrame(benchmark::State& state) {
  benchgl::Shared().context->MakeCurrent();
  Field f;
  f.es->SetSelected(&f.single->Node());
  for (auto _ : state) f.Frame();
}

// A paste of state.range(0) bytes into the focused one-line field, and the
// frame it arrives in; then kFramesAfter frames with the text in place.
constexpr int kFramesAfter = 30;
void BM_Paste(benchmark::State& state) {
  benchgl::Shared().context->MakeCurrent();
  const std::string text = Filler(static_cast<size_t>(state.range(0)));
  size_t before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<Field>();
    f->es->SetSelected(&f->single->Node());
    before = HeapInUse();
    state.ResumeTiming();
    f->es->TextInput(text);
    f->Frame();
    state.PauseTiming();
    if (f->single->text().size() != text.size()) state.SkipWithError("the paste did not arrive whole");
    Report(state, before);
    f.reset();
    state.ResumeTiming();
  }
}

// The frames after a 1 MB paste: what every frame costs with the text there.
void BM_FrameAfterPaste1MB(benchmark::State& state) {
  benchgl::Shared().context->MakeCurrent();
  Field f;
  f.es->SetSelected(&f.single->Node());
  const size_t before = HeapInUse();
  f.es->TextInput(Filler(1 << 20));
  f.Frame();
  for (int i = 0; i < 3; ++i) f.Frame();
  for (auto _ : state) f.Frame();
  Report(state, before);
}

// state.range(0) characters typed one at a time, a frame after every 100.
void BM_Type(benchmark::State& state) {
  benchgl::Shared().context->MakeCurrent();
  const std::string text = Filler(static_cast<size_t>(state.range(0)));
  size_t before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<Field>();
    f->es->SetSelected(&f->single->Node());
    before = HeapInUse();
    state.ResumeTiming();
    for (size_t i = 0; i < text.size(); ++i) {
      f->es->TextInput(text.substr(i, 1));
      if (i % 100 == 99) f->Frame();
    }
    f->Frame();
    state.PauseTiming();
    if (f->single->text().size() != text.size()) state.SkipWithError("not every character arrived");
    Report(state, before);
    f.reset();
    state.ResumeTiming();
  }
}

// Frames of the read-only wrapped field holding state.range(0) bytes.
void BM_ReadOnlyWrappedFrame(benchmark::State& state) {
  benchgl::Shared().context->MakeCurrent();
  Field f;
  const size_t before = HeapInUse();
  f.wrapped->SetText(Filler(static_cast<size_t>(state.range(0))));
  for (int i = 0; i < 3; ++i) f.Frame();
  for (auto _ : state) f.Frame();
  Report(state, before);
}

BENCHMARK(BM_EmptyFieldFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paste)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FrameAfterPaste1MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Type)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadOnlyWrappedFrame)->Arg(16 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
