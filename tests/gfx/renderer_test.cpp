#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"
#include "engine/gfx/Light.h"
#include "tests/gfx/GlTestSupport.h"

using namespace engine;
using gfxtest::AddCamera;
using gfxtest::AddQuad;
using gfxtest::MakeMaterial;
using gfxtest::Near;
using gfxtest::SolidTexture;

namespace {

class RendererTest : public gfxtest::GlTest {};

// Left half red, right half green, as seen by the camera.
std::shared_ptr<Texture2D> SplitTexture() {
  auto t = std::make_shared<Texture2D>(8, 8, false);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) t->SetPixel(x, y, x < 4 ? Rgba{1, 0, 0, 1} : Rgba{0, 1, 0, 1});
  t->Apply();
  return t;
}

Light& AddDirectional(Scene& scene, Vec3 eulerDegrees, float intensity) {
  SceneNode& n = scene.CreateNode("Sun");
  n.SetLocalEulerAngles(eulerDegrees);
  auto& l = n.AddComponent<Light>();
  l.type = LightType::Directional;
  l.intensity = intensity;
  return l;
}

TEST_F(RendererTest, LitTexturedQuadFillsItsPixelsWithTheTextureHalves) {
  Scene scene;
  auto& cam = AddCamera(scene, {0.2f, 0.4f, 0.6f, 1});
  auto mat = MakeMaterial("Standard", Rgba::White(), SplitTexture());
  mat->SetFloat("_Glossiness", 0.0f);  // matte: the highlight stays small
  AddQuad(scene, {0, 0, 0}, mat);
  Light& sun = AddDirectional(scene, {0, 0, 0}, 0.5f);  // shines along +z onto the quad's face

  auto img = Render(cam);
  // The quad spans pixels 16..47 of the 64 x 64 picture.
  EXPECT_TRUE(Near(Px(*img, 20, 32), {125, 6, 6, 255}, 12)) << "left half: red, half lit";
  EXPECT_TRUE(Near(Px(*img, 44, 32), {6, 125, 6, 255}, 12)) << "right half: green, half lit";
  EXPECT_TRUE(Near(Px(*img, 32, 20), {125, 6, 6, 255}, 130)) << "quad covers the centre";
  for (auto [x, y] : {std::pair{4, 4}, {60, 60}, {10, 32}, {32, 52}})
    EXPECT_EQ(Px(*img, x, y), (Rgba32{51, 102, 153, 255})) << "background at " << x << ", " << y;

  // The same quad lit from behind shows only the (black) ambient.
  sun.Node().SetLocalEulerAngles({0, 180, 0});
  auto dark = Render(cam);
  EXPECT_LT(Px(*dark, 20, 32).r, 20);
}

TEST_F(RendererTest, CullingMaskDrawsOnlyTheCamerasLayers) {
  Scene scene;
  auto& cam = AddCamera(scene);
  AddQuad(scene, {-1, 0, 0}, MakeMaterial("Unlit/Texture", {1, 0, 0, 1})).SetLocalScale({0.5f, 0.5f, 1});
  AddQuad(scene, {1, 0, 0}, MakeMaterial("Unlit/Texture", {0, 0, 1, 1}), 8).SetLocalScale({0.5f, 0.5f, 1});

  struct Case { uint32_t mask; Rgba32 left, right; };
  const Rgba32 black{0, 0, 0, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  for (const Case& c : {Case{~0u, red, blue}, Case{1u << 8, black, blue}, Case{1u, red, black}, Case{0u, black, black}}) {
    cam.cullingMask = c.mask;
    auto img = Render(cam);
    EXPECT_EQ(Px(*img, 16, 32), c.left) << "mask " << c.mask;
    EXPECT_EQ(Px(*img, 48, 32), c.right) << "mask " << c.mask;
  }
}

// Half-transparent unlit quads over a black background: the result tells the
// drawing order apart (far-then-near differs from near-then-far).
TEST_F(RendererTest, TransparentQuadsDrawBackToFrontAfterOpaque) {
  Scene scene;
  auto& cam = AddCamera(scene);
  // Listed near first, so a renderer that keeps scene order gets it wrong.
  AddQuad(scene, {0, 0, -2}, MakeMaterial("Unlit/Transparent", {0, 1, 0, 0.5f}));
  AddQuad(scene, {0, 0, -1}, MakeMaterial("Unlit/Transparent", {0, 0, 1, 0.5f}));
  auto img = Render(cam);
  EXPECT_TRUE(Near(Px(*img, 32, 32), {0, 128, 64, 255}, 2)) << "far blue first, then near green";

  // An opaque quad listed after a transparent one in front of it still draws first.
  Scene scene2;
  auto& cam2 = AddCamera(scene2);
  AddQuad(scene2, {0, 0, -1}, MakeMaterial("Unlit/Transparent", {0, 0, 1, 0.5f}));
  AddQuad(scene2, {0, 0, 0}, MakeMaterial("Unlit/Texture", {1, 0, 0, 1}));
  AddQuad(scene2, {0, 0, 1}, MakeMaterial("Unlit/Transparent", {0, 1, 0, 1}));  // hidden behind the opaque one
  img = Render(cam2);
  EXPECT_TRUE(Near(Px(*img, 32, 32), {128, 0, 128, 255}, 2));
}

TEST_F(RendererTest, HigherRenderQueueDrawsLaterWhateverTheDistance) {
  Scene scene;
  auto& cam = AddCamera(scene);
  auto late = MakeMaterial("Unlit/Transparent", {1, 0, 0, 0.5f});
  late->SetRenderQueue(3100);
  AddQuad(scene, {0, 0, 2}, late);  // farther, but in a later queue
  AddQuad(scene, {0, 0, -2}, MakeMaterial("Unlit/Transparent", {0, 0, 1, 0.5f}));
  auto img = Render(cam);
  EXPECT_TRUE(Near(Px(*img, 32, 32), {128, 0, 64, 255}, 2));
}

TEST_F(RendererTest, RenderFrameRunsCamerasInDepthOrderIntoTheScreen) {
  Screen::SetSize(32, 48);
  Scene scene;
  auto& top = AddCamera(scene, {1, 0, 0, 1});
  top.depth = 1;
  auto& first = AddCamera(scene, {0, 0, 1, 1});
  first.depth = -1;
  auto& other = AddCamera(scene, {0, 1, 0, 1});
  other.targetTexture = std::make_shared<RenderTexture>(8, 8, 0);  // draws into its own target, not the screen
  other.depth = 5;
  Scene elsewhere;
  AddCamera(elsewhere, {1, 1, 1, 1}).depth = 10;  // another scene's camera is not part of this frame

  R().RenderFrame(scene);
  EXPECT_EQ(R().LastStats().cameras, 3);
  auto shot = R().CaptureScreen();
  ASSERT_EQ(shot->Width(), 32);
  ASSERT_EQ(shot->Height(), 48);
  EXPECT_EQ(Px(*shot, 16, 24), (Rgba32{255, 0, 0, 255}));
}

TEST_F(RendererTest, ChangedMeshAndTextureReachTheGpu) {
  Scene scene;
  auto& cam = AddCamera(scene);
  auto tex = SolidTexture({1, 0, 0, 1});
  auto mesh = gfxtest::QuadMesh();
  mesh->MarkDynamic();
  AddQuad(scene, {0, 0, 0}, MakeMaterial("Unlit/Texture", Rgba::White(), tex), 0, mesh)
      .SetLocalScale({0.25f, 0.25f, 1});
  auto before = Render(cam);
  ASSERT_EQ(Px(*before, 32, 32), (Rgba32{255, 0, 0, 255}));

  std::vector<Vec3> moved = mesh->Vertices();
  for (Vec3& v : moved) v.x += 4;  // one unit right in world space
  mesh->SetVertices(moved);
  tex->SetPixels(std::vector<Rgba>(16, Rgba{0, 1, 0, 1}));
  tex->Apply();
  auto after = Render(cam);
  EXPECT_EQ(Px(*after, 32, 32), (Rgba32{0, 0, 0, 255})) << "old place is empty";
  EXPECT_EQ(Px(*after, 48, 32), (Rgba32{0, 255, 0, 255})) << "new place, new colour";
}

TEST_F(RendererTest, AlphaTestedMaterialsCutAwayLowAlpha) {
  auto tex = std::make_shared<Texture2D>(8, 8, false);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tex->SetPixel(x, y, {1, 1, 1, x < 4 ? 0.2f : 1.0f});
  tex->Apply();
  for (const char* shader : {"Standard", "Cutout"}) {
    Scene scene;
    auto& cam = AddCamera(scene, {0, 0, 1, 1});
    auto mat = MakeMaterial(shader, Rgba::White(), tex);
    mat->EnableKeyword("_ALPHATEST_ON");
    mat->SetFloat("_Cutoff", 0.6f);
    mat->SetFloat("_Glossiness", 0.0f);
    mat->EnableKeyword("_EMISSION");
    mat->SetColor("_EmissionColor", {1, 0, 0, 1});
    AddQuad(scene, {0, 0, 0}, mat);
    auto img = Render(cam);
    EXPECT_EQ(Px(*img, 20, 32), (Rgba32{0, 0, 255, 255})) << shader << ": low alpha is cut away";
    EXPECT_GT(Px(*img, 44, 32).r, 200) << shader << ": the opaque part stays";
  }
}

TEST_F(RendererTest, ASoftAlphaTestBlendsItsEdgeAndItsColoursAlphaFadesItAll) {
  // Alpha rising from 0 at the left to 1 at the right, one step a column.
  auto tex = std::make_shared<Texture2D>(32, 1, false);
  for (int x = 0; x < 32; ++x) tex->SetPixel(x, 0, {1, 1, 1, static_cast<float>(x) / 31});
  tex->Apply();
  auto redAt = [&](float softness, float alpha, int x) {
    Scene scene;
    auto& cam = AddCamera(scene, {0, 0, 1, 1});
    auto mat = MakeMaterial("Cutout", {1, 1, 1, alpha}, tex);
    mat->SetFloat("_Cutoff", 0.5f);
    mat->SetFloat("_EdgeSoftness", softness);
    mat->SetFloat("_Glossiness", 0.0f);
    mat->EnableKeyword("_EMISSION");
    mat->SetColor("_EmissionColor", {1, 0, 0, 1});
    AddQuad(scene, {0, 0, 0}, mat);
    return static_cast<int>(Px(*Render(cam), x, 32).r);
  };
  // The quad spans pixels 16..47: alpha 0.5 near x = 32.
  EXPECT_EQ(redAt(0, 1, 29), 0) << "hard: cut below the cutoff";
  EXPECT_GT(redAt(0, 1, 35), 250) << "hard: whole above it";
  const int below = redAt(0.25f, 1, 27), at = redAt(0.25f, 1, 32), above = redAt(0.25f, 1, 37);
  EXPECT_GT(below, 5) << "soft: partly there below the cutoff";
  EXPECT_LT(below, at);
  EXPECT_LT(at, above) << "soft: rising across it";
  EXPECT_LT(above, 250) << "soft: not yet whole just above it";
  EXPECT_GT(redAt(0.25f, 1, 46), 250) << "soft: whole well above it";
  EXPECT_NEAR(redAt(0.25f, 0.5f, 46), 128, 6) << "the colour's alpha fades it over what lies below";
}

TEST_F(RendererTest, UnknownShaderWarnsOnceAndDrawsAsStandard) {
  Scene scene;
  auto& cam = AddCamera(scene);
  static int run = 0;  // the warning is once per renderer: a fresh name per run
  const std::string name = "Custom/Goo" + std::to_string(++run);
  auto mat = MakeMaterial(name, {1, 1, 1, 1});
  mat->EnableKeyword("_EMISSION");
  mat->SetColor("_EmissionColor", {0, 1, 0, 1});
  AddQuad(scene, {0, 0, 0}, mat);
  LogCapture log;
  auto first = Render(cam);
  Render(cam);
  EXPECT_EQ(log.Count(LogLevel::Warning, name), 1);
  EXPECT_GT(Px(*first, 32, 32).g, 200) << "drawn with the Standard emission";
}

// Standard's optional maps and switches change what a lit surface shows.
TEST_F(RendererTest, StandardHonoursNormalMapScaleDetailAndEmission) {
  Scene scene;
  auto& cam = AddCamera(scene);
  auto mat = MakeMaterial("Standard", {0.5f, 0.5f, 0.5f, 1});
  mat->SetFloat("_Glossiness", 0.0f);
  AddQuad(scene, {0, 0, 0}, mat);
  AddDirectional(scene, {0, 0, 0}, 1.0f);
  const int flat = Px(*Render(cam), 32, 32).r;

  // A normal map tilting every normal 60 degrees sideways darkens the face.
  mat->SetTexture("_BumpMap", SolidTexture({0.5f + 0.5f * 0.866f, 0.5f, 0.75f, 1}));
  mat->EnableKeyword("_NORMALMAP");
  mat->SetFloat("_BumpScale", 1.0f);
  const int bumped = Px(*Render(cam), 32, 32).r;
  EXPECT_LT(bumped, flat - 30);
  mat->SetFloat("_BumpScale", 0.0f);  // a zero scale flattens the map again
  EXPECT_NEAR(Px(*Render(cam), 32, 32).r, flat, 2);

  // Detail albedo multiplies by twice its colour: white doubles the albedo.
  mat->SetTexture("_DetailAlbedoMap", SolidTexture(Rgba::White()));
  mat->EnableKeyword("_DETAIL_MULX2");
  EXPECT_GT(Px(*Render(cam), 32, 32).r, flat + 60);
  mat->DisableKeyword("_DETAIL_MULX2");

  mat->SetColor("_EmissionColor", {0, 0, 1, 1});
  EXPECT_LT(Px(*Render(cam), 32, 32).b, flat + 5) << "emission needs its keyword";
  mat->EnableKeyword("_EMISSION");
  EXPECT_EQ(Px(*Render(cam), 32, 32).b, 255);
}

// A round spot: alpha 1 in the middle falling to 0 at the rim, white.
std::shared_ptr<Texture2D> SpotTexture() {
  auto t = std::make_shared<Texture2D>(16, 16, false);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const float dx = (static_cast<float>(x) - 7.5f) / 8, dy = (static_cast<float>(y) - 7.5f) / 8;
      t->SetPixel(x, y, {1, 1, 1, std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy))});
    }
  t->Apply();
  return t;
}

int MaxChannelDifference(const Texture2D& a, const Texture2D& b) {
  const auto pa = a.GetPixels32(), pb = b.GetPixels32();
  int worst = 0;
  for (size_t i = 0; i < pa.size(); ++i)
    for (auto [x, y] : {std::pair{pa[i].r, pb[i].r}, {pa[i].g, pb[i].g}, {pa[i].b, pb[i].b}, {pa[i].a, pb[i].a}})
      worst = std::max(worst, std::abs(int(x) - int(y)));
  return worst;
}

// A lit surface with an alpha-tested material over it on the same renderer
// (the workshop's colour spot) is one draw, and looks as the two draws it
// stands for: the second material drawn alone on the same surface after it.
TEST_F(RendererTest, AnAlphaTestedSecondMaterialIsShadedInTheFirstOnesDrawAsTwoDrawsWouldShowIt) {
  struct Case {
    const char* what;
    float softness, opacity;
    bool withBumpMap;  // a spot with maps of its own is drawn on its own
    int draws;
  };
  for (const Case& c : {Case{"soft edge", 0.2f, 0.7f, false, 1}, Case{"hard edge", 0, 1, false, 1},
                        Case{"spot with a normal map", 0.2f, 1, true, 2}}) {
    SCOPED_TRACE(c.what);
    auto surface = MakeMaterial("Standard", {0.9f, 0.6f, 0.7f, 1}, SplitTexture());
    surface->SetFloat("_Glossiness", 0.8f);
    surface->SetTexture("_BumpMap", SolidTexture({0.7f, 0.5f, 0.9f, 1}));
    surface->EnableKeyword("_NORMALMAP");
    auto spot = MakeMaterial("Cutout", {0.2f, 0.3f, 0.9f, c.opacity}, SpotTexture());
    spot->SetFloat("_Cutoff", 0.4f);
    spot->SetFloat("_EdgeSoftness", c.softness);
    spot->SetFloat("_Glossiness", 0.6f);
    spot->SetRenderQueue(2450);
    spot->SetMainTextureScale({1.5f, 1.5f});
    spot->SetMainTextureOffset({-0.25f, -0.25f});
    if (c.withBumpMap) spot->SetTexture("_BumpMap", SolidTexture({0.5f, 0.5f, 1, 1}));

    auto scene = [&](bool together) {
      auto s = std::make_unique<Scene>();
      AddDirectional(*s, {20, -30, 0}, 0.8f);
      auto mesh = gfxtest::QuadMesh();
      SceneNode& n = AddQuad(*s, {0, 0, 0}, surface, 0, mesh);
      n.SetLocalEulerAngles({0, 25, 0});
      if (together) {
        n.GetComponent<MeshRenderer>()->materials.push_back(spot);
      } else {
        SceneNode& alone = AddQuad(*s, {0, 0, 0}, spot, 0, mesh);
        alone.SetLocalEulerAngles({0, 25, 0});
      }
      return s;
    };
    auto apart = scene(false);
    auto two = Render(AddCamera(*apart, {0.1f, 0.1f, 0.1f, 1}));
    auto together = scene(true);
    auto one = Render(AddCamera(*together, {0.1f, 0.1f, 0.1f, 1}));
    EXPECT_EQ(R().LastStats().drawCalls, c.draws);
    EXPECT_LE(MaxChannelDifference(*one, *two), 2);
    EXPECT_GT(Px(*one, 32, 32).b, Px(*one, 32, 32).r) << "the blue spot shows in the middle";
  }
}

// Decorations: one mesh, a few materials of one texture. Drawn as a batch
// they are one draw with the same pixels, blending included, as one draw each
// (which copies of the mesh force); another texture among them splits the run.
TEST_F(RendererTest, CopiesOfOneMeshAndTextureDrawInOneInstancedDrawPixelForPixel) {
  auto tex = SpotTexture();
  std::vector<std::shared_ptr<Material>> mats;
  for (Rgba c : {Rgba{1, 0.3f, 0.3f, 1}, Rgba{0.3f, 1, 0.3f, 0.8f}, Rgba{0.3f, 0.3f, 1, 1}}) {
    auto m = MakeMaterial("Mobile/Particles/VertexLit Blended", c, tex);
    m->SetColor("_EmisColor", c * 0.5f);
    mats.push_back(m);
  }
  auto other = MakeMaterial("Mobile/Particles/VertexLit Blended", Rgba::White(), SolidTexture({1, 1, 1, 0.5f}));
  struct Case {
    const char* what;
    bool ownMeshes;
    bool otherTextureBetween;
    int draws;
  };
  auto render = [&](const Case& c) {
    Scene scene;
    AddDirectional(scene, {10, 10, 0}, 0.7f);
    auto shared = gfxtest::QuadMesh();
    for (int i = 0; i < 12; ++i) {
      const float x = -1.5f + 0.27f * static_cast<float>(i), z = 0.1f * static_cast<float>(i % 5);
      const bool odd = c.otherTextureBetween && i == 6;
      SceneNode& n = AddQuad(scene, {x, 0.2f * static_cast<float>(i % 3), z}, odd ? other : mats[i % 3], 0,
                             c.ownMeshes ? gfxtest::QuadMesh() : shared);
      n.SetLocalScale({0.6f, 0.6f, 1});
      n.SetLocalEulerAngles({10.0f * static_cast<float>(i), 0, 15.0f * static_cast<float>(i)});
    }
    auto img = Render(AddCamera(scene, {0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(R().LastStats().drawCalls, c.draws) << c.what;
    return img;
  };
  auto separate = render({"a mesh each", true, false, 12});
  auto batched = render({"one mesh", false, false, 1});
  EXPECT_EQ(batched->GetPixels32(), separate->GetPixels32());
  render({"another texture in the middle of the drawing order", false, true, 3});
}

TEST_F(RendererTest, GpuCopiesGoWithTheirObjects) {
  auto& r = R();
  Scene probe;
  r.RenderCamera(AddCamera(probe));  // settle what earlier tests left behind
  const size_t base = r.CachedObjectCount();
  {
    Scene scene;
    auto& cam = AddCamera(scene);
    for (int i = 0; i < 3; ++i)
      AddQuad(scene, {0, 0, 0}, MakeMaterial("Unlit/Texture", Rgba::White(), SolidTexture(Rgba::White())));
    Render(cam);
    EXPECT_GE(r.CachedObjectCount(), base + 6) << "three meshes and three textures";
  }
  r.RenderCamera(AddCamera(probe));
  EXPECT_EQ(r.CachedObjectCount(), base);
}

}  // namespace
