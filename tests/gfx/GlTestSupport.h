// Shared headless GL for the gfx tests: one EGL context and renderer for the
// whole executable, plus small scene builders. A machine where EGL cannot
// make a context fails every GL test with the reason.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/RenderSettings.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GlRenderer.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture2D.h"
#include "engine/platform/gl/EglContext.h"

namespace engine {
// Readable pixels in test failures.
inline void PrintTo(const Rgba32& c, std::ostream* os) {
  *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace engine

namespace gfxtest {

struct SharedGl {
  std::unique_ptr<engine::EglContext> context;
  std::unique_ptr<engine::GlRenderer> renderer;
  std::string error;
};

inline SharedGl& Shared() {
  static SharedGl gl = [] {
    SharedGl g;
    try {
      g.context = std::make_unique<engine::EglContext>();
      g.renderer = std::make_unique<engine::GlRenderer>(*g.context);
    } catch (const std::exception& e) {
      g.error = e.what();
    }
    return g;
  }();
  return gl;
}

// A 2 x 2 square in the xy plane centred on the node, facing -z.
inline std::shared_ptr<engine::Mesh> QuadMesh() {
  auto m = std::make_shared<engine::Mesh>("Quad");
  m->SetVertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
  m->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
  m->SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  m->SetTriangles({0, 1, 2, 0, 2, 3});
  m->RecalculateTangents();
  m->RecalculateBounds();
  return m;
}

inline std::shared_ptr<engine::Texture2D> SolidTexture(engine::Rgba c, int w = 4, int h = 4) {
  auto t = std::make_shared<engine::Texture2D>(w, h, false);
  t->SetPixels(std::vector<engine::Rgba>(static_cast<size_t>(w) * h, c));
  t->Apply();
  return t;
}

inline std::shared_ptr<engine::Material> MakeMaterial(const std::string& shader, engine::Rgba color,
                                                      std::shared_ptr<engine::Texture2D> tex = nullptr) {
  auto m = std::make_shared<engine::Material>(shader);
  m->SetColor(color);
  if (tex) m->SetMainTexture(std::move(tex));
  return m;
}

inline engine::SceneNode& AddQuad(engine::Scene& scene, engine::Vec3 pos, std::shared_ptr<engine::Material> mat,
                                  int layer = 0, std::shared_ptr<engine::Mesh> mesh = nullptr) {
  engine::SceneNode& n = scene.CreateNode("Quad");
  n.SetLocalPosition(pos);
  n.SetLayer(layer);
  n.AddComponent<engine::MeshFilter>().mesh = mesh ? mesh : QuadMesh();
  n.AddComponent<engine::MeshRenderer>().materials = {std::move(mat)};
  return n;
}

// Orthographic camera at z = -10 looking at the origin, showing x and y in [-2, 2].
inline engine::Camera& AddCamera(engine::Scene& scene, engine::Rgba background = {0, 0, 0, 1}) {
  engine::SceneNode& n = scene.CreateNode("Camera");
  n.SetLocalPosition({0, 0, -10});
  auto& cam = n.AddComponent<engine::Camera>();
  cam.orthographic = true;
  cam.orthographicSize = 2;
  cam.backgroundColor = background;
  return cam;
}

// Each GL test starts with the shared context current and default globals.
class GlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SharedGl& g = Shared();
    ASSERT_TRUE(g.renderer) << "No headless OpenGL 3.3 context: " << g.error;
    g.context->MakeCurrent();
    engine::Renderer::SetCurrent(g.renderer.get());
    engine::RenderTexture::SetActive(nullptr);
    engine::Screen::Reset();
    engine::RenderSettings::ambientLight = {0, 0, 0, 1};
  }
  void TearDown() override { engine::Screen::Reset(); }

  engine::GlRenderer& R() { return *Shared().renderer; }

  // Renders `cam` into a fresh w x h target and reads it back.
  std::shared_ptr<engine::Texture2D> Render(engine::Camera& cam, int w = 64, int h = 64) {
    auto rt = std::make_shared<engine::RenderTexture>(w, h, 24);
    cam.targetTexture = rt;
    R().RenderCamera(cam);
    cam.targetTexture = nullptr;
    auto out = std::make_shared<engine::Texture2D>(w, h, false);
    engine::RenderTexture::SetActive(rt);
    R().ReadPixels(*out, 0, 0, w, h);
    engine::RenderTexture::SetActive(nullptr);
    return out;
  }

  static engine::Rgba32 Px(const engine::Texture2D& t, int x, int y) {
    return t.GetPixels32()[static_cast<size_t>(x) + static_cast<size_t>(y) * t.Width()];
  }
};

// Channel-wise closeness for pixels that went through blending or lighting.
inline ::testing::AssertionResult Near(engine::Rgba32 got, engine::Rgba32 want, int tol) {
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ", "
                                       << int(got.a) << ") is not within " << tol << " of (" << int(want.r) << ", "
                                       << int(want.g) << ", " << int(want.b) << ", " << int(want.a) << ")";
}

}  // namespace gfxtest
