// Frame cost of the slime's look: one 1681-vertex dynamic mesh with the
// Standard shader (texture, normal map, two lights) at 540 x 960 headless,
// with new vertices and normals every frame as the simulation gives them.
// Baseline: the same frame with nothing to draw (camera clear only).
// Compare the two times in one run; the ratio is the figure to watch.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/RenderSettings.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Gl.h"
#include "engine/gfx/GlRenderer.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/platform/gl/EglContext.h"

using namespace engine;

namespace {

constexpr int kGrid = 41;  // the slime's vertex grid

struct Gfx {
  EglContext context;
  GlRenderer renderer{context};
};

Gfx& Shared() {
  static Gfx g;
  return g;
}

std::shared_ptr<Texture2D> Pattern(bool normalMap) {
  auto t = std::make_shared<Texture2D>(256, 256, true);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float s = 0.5f + 0.5f * std::sin(x * 0.15f) * std::sin(y * 0.11f);
      t->SetPixel(x, y, normalMap ? Rgba{0.5f + 0.1f * s, 0.5f, 1, 1} : Rgba{0.4f + 0.3f * s, 0.7f, 0.6f, 1});
    }
  t->Apply();
  return t;
}

struct SlimeScene {
  Scene scene;
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>("Slime");
  std::vector<Vec3> rest;
  Camera* camera = nullptr;

  explicit SlimeScene(bool withSlime) {
    Screen::SetSize(540, 960);
    SceneNode& cn = scene.CreateNode("Main Camera");
    cn.SetLocalPosition({0, 0, -10});
    camera = &cn.AddComponent<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 6;
    if (!withSlime) return;
    std::vector<Vec2> uv;
    std::vector<int> tris;
    for (int i = 0; i < kGrid; ++i)
      for (int j = 0; j < kGrid; ++j) {
        const float b = std::sqrt(std::fmax(0.0f, (kGrid * 0.6f) * (kGrid * 0.6f) - (j - 20.0f) * (j - 20.0f) -
                                                     (i - 20.0f) * (i - 20.0f)));
        rest.push_back({j / 4.0f - 5, i / 4.0f - 5, -0.1f * b / kGrid});
        uv.push_back({j / 40.0f, i / 40.0f});
      }
    for (int r = 0; r < kGrid - 1; ++r)
      for (int c = 0; c < kGrid - 1; ++c) {
        const int b = r * kGrid + c;
        tris.insert(tris.end(), {b, b + kGrid, b + kGrid + 1, b + kGrid + 1, b + 1, b});
      }
    mesh->SetVertices(rest);
    mesh->SetUVs(uv);
    mesh->SetTriangles(tris);
    mesh->RecalculateNormals();
    mesh->RecalculateTangents();
    mesh->RecalculateBounds();
    mesh->MarkDynamic();
    auto mat = std::make_shared<Material>("Standard");
    mat->SetMainTexture(Pattern(false));
    mat->SetTexture("_BumpMap", Pattern(true));
    mat->EnableKeyword("_NORMALMAP");
    mat->SetFloat("_Glossiness", 0.8f);
    SceneNode& sn = scene.CreateNode("Slime");
    sn.AddComponent<MeshFilter>().mesh = mesh;
    sn.AddComponent<MeshRenderer>().materials = {mat};
    SceneNode& dn = scene.CreateNode("Directional Light");
    dn.SetLocalEulerAngles({10, -8, 0});
    dn.AddComponent<Light>().type = LightType::Directional;
    SceneNode& pn = scene.CreateNode("Point Light");
    pn.SetLocalPosition({-2, 3, -4});
    pn.AddComponent<Light>().type = LightType::Point;
    RenderSettings::ambientLight = {0.25f, 0.25f, 0.27f, 1};
  }

  // What the simulation hands over each frame: moved vertices, fresh normals.
  void Wobble(int frame) {
    std::vector<Vec3>& v = moved;
    v = rest;
    for (size_t k = 0; k < v.size(); ++k) v[k].z += 0.05f * std::sin(0.2f * frame + 0.1f * static_cast<float>(k));
    mesh->SetVertices(v);
    mesh->RecalculateNormals();
  }
  std::vector<Vec3> moved;
};

void RenderAndWait(Scene& scene) {
  Shared().renderer.RenderFrame(scene);
  glFinish();  // llvmpipe draws on worker threads: count the whole frame
}

void BM_EmptyFrameClear(benchmark::State& state) {
  Shared();
  SlimeScene s(false);
  for (auto _ : state) RenderAndWait(s.scene);
}
BENCHMARK(BM_EmptyFrameClear)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_SlimeFrameStandard(benchmark::State& state) {
  Shared();
  SlimeScene s(true);
  int frame = 0;
  for (auto _ : state) {
    s.Wobble(frame++);
    RenderAndWait(s.scene);
  }
}
BENCHMARK(BM_SlimeFrameStandard)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The CPU share of the hand-over: copy of the 1681 positions (baseline)
// against copy plus the per-frame normal recomputation.
void BM_SetVertices(benchmark::State& state) {
  SlimeScene s(true);
  for (auto _ : state) {
    s.mesh->SetVertices(s.rest);
    benchmark::DoNotOptimize(s.mesh->Vertices().data());
  }
}
BENCHMARK(BM_SetVertices)->Unit(benchmark::kMicrosecond);

void BM_SetVerticesAndRecalculateNormals(benchmark::State& state) {
  SlimeScene s(true);
  for (auto _ : state) {
    s.mesh->SetVertices(s.rest);
    s.mesh->RecalculateNormals();
    benchmark::DoNotOptimize(s.mesh->Normals().data());
  }
}
BENCHMARK(BM_SetVerticesAndRecalculateNormals)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
