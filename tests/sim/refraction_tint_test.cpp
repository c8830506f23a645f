// Refraction of the texture coordinates and the texture tint.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Errors.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture2D.h"
#include "tests/sim/SimTestScene.h"
#include "tests/sim/SlimeSimulationTestAccess.h"

namespace {

using engine::Rgba;
using engine::Vec2;
using simtest::SimScene;
using simtest::Vec3;
using slimetoy::SlimeSimulation;
using slimetoy::SlimeSimulationTestAccess;

std::vector<Vec2> GridUvs() {
  std::vector<Vec2> out;
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 41; ++x) out.push_back({x / 40.0f, y / 40.0f});
  return out;
}

// Presses and drags the sheet so that depth varies under the finger.
void Dent(SimScene& t) {
  t.Down(0, 0, 0);
  t.Frames(5);
  t.Move(0, 0.4f, 0.2f);
  t.Frames(3);
}

void ExpectUvsNear(const std::vector<Vec2>& a, const std::vector<Vec2>& b, float tol) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) {
    ASSERT_NEAR(a[k].x, b[k].x, tol) << k;
    ASSERT_NEAR(a[k].y, b[k].y, tol) << k;
  }
}

// uv minus the plain rectangle coordinates (x + 5) / 10, (y + 5) / 10.
std::vector<Vec2> Offsets(SimScene& t) {
  std::vector<Vec2> out;
  const auto& uv = t.sim().mesh->UVs();
  for (size_t k = 0; k < uv.size(); ++k) {
    const Vec3 p = t.sim().newPos[k];
    out.push_back({uv[k].x - (p.x + 5) / 10, uv[k].y - (p.y + 5) / 10});
  }
  return out;
}

TEST(Refraction, OffLevelsKeepTheGridCoordinates) {
  for (float level : {0.0f, 0.005f, -0.01f}) {
    SCOPED_TRACE(level);
    SimScene t;
    t.sim().parameters.refractionLevel = level;
    t.sim().Init();
    Dent(t);
    ExpectUvsNear(t.sim().mesh->UVs(), GridUvs(), 1e-6f);
    EXPECT_FALSE(t.sim().IsRefractionChanged());
  }
}

// The same dent seen through refraction `level`: uv offsets from the plain rectangle coordinates.
std::vector<Vec2> DentOffsets(float level) {
  SimScene t;
  t.sim().parameters.refractionLevel = level;
  t.sim().Init();
  Dent(t);
  return Offsets(t);
}

TEST(Refraction, SignOfTheLevelFlipsTheDistortion) {
  const std::vector<Vec2> plus = DentOffsets(0.5f);
  const std::vector<Vec2> minus = DentOffsets(-0.5f);
  float largest = 0;
  for (size_t k = 0; k < plus.size(); ++k) {
    ASSERT_NEAR(plus[k].x, -minus[k].x, 1e-5f);
    ASSERT_NEAR(plus[k].y, -minus[k].y, 1e-5f);
    largest = std::max(largest, std::fabs(plus[k].x));
  }
  EXPECT_GT(largest, 0.01f);  // the dent shows
}

TEST(Refraction, FlatSheetAtRestShowsTheGrid) {
  SimScene t;
  t.sim().parameters.refractionLevel = 0.8f;
  t.sim().Init();
  for (auto& p : t.sim().origPos) p.z = 0;
  t.sim().parameters.stretchFactor = 0;
  for (size_t k = 0; k < t.sim().origPos.size(); ++k) t.sim().newPos[k] = t.sim().origPos[k];
  t.Frame();
  ExpectUvsNear(t.sim().uvs, GridUvs(), 1e-6f);
  EXPECT_TRUE(t.sim().IsRefractionChanged());
}

TEST(Refraction, SwitchingOffLeavesTheLastPassUntilInit) {
  SimScene t;
  t.sim().parameters.refractionLevel = 0.5f;
  t.sim().Init();
  Dent(t);
  t.sim().parameters.refractionLevel = 0;
  t.Frame();  // one more pass, with the small level: the plain rectangle coordinates
  EXPECT_FALSE(t.sim().IsRefractionChanged());
  for (const Vec2& o : Offsets(t)) ASSERT_NEAR(o.x, 0, 1e-6f);
  const std::vector<Vec2> kept = t.sim().mesh->UVs();
  t.Move(0, -0.5f, 0);
  t.Frames(3);
  EXPECT_EQ(t.sim().mesh->UVs(), kept);
  t.sim().Init();
  ExpectUvsNear(t.sim().mesh->UVs(), GridUvs(), 1e-6f);
}

// A 256 x 256 texture with a pattern of greens and blues.
std::shared_ptr<engine::Texture2D> PatternTexture(int w, int h) {
  auto tex = std::make_shared<engine::Texture2D>(w, h);
  tex->name = "Pattern";
  std::vector<Rgba> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba c = engine::HsvToRgb(0.35f + 0.15f * std::sin(static_cast<float>(x) / 17.0f),
                                0.5f + 0.4f * static_cast<float>(y) / static_cast<float>(h),
                                0.6f + 0.3f * std::cos(static_cast<float>(x + y) / 23.0f));
      c.a = 0.5f;
      px.push_back(c);
    }
  tex->SetPixels(px);
  return tex;
}

struct TintScene {
  explicit TintScene(int w = 256, int h = 256) : texture(PatternTexture(w, h)), t(Options(texture)) {}
  static slimetoy::SlimeSceneOptions Options(std::shared_ptr<engine::Texture2D> tex) {
    slimetoy::SlimeSceneOptions o;
    o.mainTexture = std::move(tex);
    return o;
  }
  std::shared_ptr<engine::Texture2D> Shown() { return t.s.material->MainTexture(); }
  std::shared_ptr<engine::Texture2D> texture;
  SimScene t;
};

float HueDistance(float a, float b) {
  const float d = std::fabs(a - b);
  return std::min(d, 1 - d);
}

TEST(Tint, CaptureKeepsAReadableCopyAndTheAverageHue) {
  TintScene s;
  s.t.sim().Init();
  ASSERT_NE(s.Shown(), s.texture);  // the material shows its own copy
  EXPECT_EQ(s.Shown()->GetPixels32(), s.texture->GetPixels32());
  EXPECT_EQ(s.t.sim().defaultHSVs.size(), 65536u);
  EXPECT_NEAR(s.t.sim().defaultTextureHue, 0.35f, 0.05f);
  EXPECT_FLOAT_EQ(s.t.sim().currentTextureHue, s.t.sim().defaultTextureHue);
  EXPECT_FLOAT_EQ(SlimeSimulationTestAccess::GetAverageHue({}), 0.0f);  // no pixels: no 0 / 0
}

TEST(Tint, OwnHueWithoutShiftsReproducesTheTexture) {
  TintScene s;
  s.t.sim().Init();
  auto& g = s.t.sim();
  g.ChangeSlimeColor(SlimeSimulation::ConvertSlimeTextureHSVToColor(g.defaultTextureHue, 0, 0));
  EXPECT_TRUE(g.parameters.overrideTextureHue);
  EXPECT_TRUE(g.lastOverrideTextureHue);
  const auto& before = s.texture->GetPixels32();
  const auto& after = s.Shown()->GetPixels32();
  for (size_t k = 0; k < before.size(); ++k) {
    ASSERT_LE(std::abs(before[k].r - after[k].r), 1) << k;
    ASSERT_LE(std::abs(before[k].g - after[k].g), 1) << k;
    ASSERT_LE(std::abs(before[k].b - after[k].b), 1) << k;
    ASSERT_EQ(after[k].a, 255);
  }
}

TEST(Tint, HueRotatesEveryPixelByTheDifference) {
  for (float target : {0.9f, 0.05f}) {
    SCOPED_TRACE(target);
    TintScene s;
    s.t.sim().Init();
    auto& g = s.t.sim();
    const float shift = target - g.defaultTextureHue;
    g.ChangeSlimeColor(SlimeSimulation::ConvertSlimeTextureHSVToColor(target, 0, 0));
    EXPECT_NEAR(g.currentTextureHue, target, 1e-4f);
    const auto before = s.texture->GetPixels();
    const auto after = s.Shown()->GetPixels();
    for (size_t k = 0; k < before.size(); k += 97) {
      float h0, s0, v0, h1, s1, v1;
      engine::RgbToHsv(before[k], h0, s0, v0);
      engine::RgbToHsv(after[k], h1, s1, v1);
      float expected = std::fmod(h0 + shift + 2.0f, 1.0f);
      ASSERT_LT(HueDistance(h1, expected), 0.01f) << k;
      ASSERT_NEAR(s1, s0, 0.02f);
      ASSERT_NEAR(v1, v0, 0.01f);
    }
  }
}

TEST(Tint, SaturationAndValueShiftsClamp) {
  TintScene s;
  s.t.sim().Init();
  std::vector<Rgba> px(65536);
  s.t.sim().ChangeArrayHueSaturation(px, -1, -1, 1);  // grey at full value: white
  for (const Rgba& c : px) ASSERT_EQ(c, (Rgba{1, 1, 1, 1}));
}

TEST(Tint, RefusedSizes) {
  {
    TintScene s(256, 128);
    s.t.sim().parameters.overrideTextureHue = true;
    s.t.sim().parameters.textureOverrideColor = {0.2f, 0.4f, 0.9f, 1};
    try {
      s.t.sim().Init();
      FAIL() << "a non-square texture was tinted";
    } catch (const engine::ArgumentError& e) {
      EXPECT_STREQ(e.what(), "Invalid texture size: 32768");
    }
    EXPECT_EQ(s.Shown()->GetPixels32(), s.texture->GetPixels32());  // left as it was
    EXPECT_TRUE(s.t.sim().lastOverrideTextureHue);
  }
  {
    TintScene s;
    s.t.sim().Init();
    std::vector<Rgba> px(3);
    try {
      s.t.sim().ChangeArrayHueSaturation(px, 0.5f, 0, 0);
      FAIL() << "a pixel array of the wrong size was accepted";
    } catch (const engine::ArgumentError& e) {
      EXPECT_STREQ(e.what(), "pixels array size differs from defaultHSVs (3 != 65536)");
    }
  }
}

TEST(Tint, WithoutATextureNothingHappens) {
  SimScene t;
  t.sim().parameters.overrideTextureHue = true;
  t.sim().parameters.textureOverrideColor = {1, 0, 0, 1};
  t.sim().Init();
  t.sim().ChangeSlimeColor({0, 1, 0, 1});
  EXPECT_EQ(t.s.material->MainTexture(), nullptr);
  EXPECT_EQ(t.sim().parameters.textureOverrideColor, (Rgba{0, 1, 0, 1}));
}

}  // namespace
