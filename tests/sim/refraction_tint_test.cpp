// Refraction of the texture coordinates and the texture tint.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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

// Texture coordinates of the undisturbed 41 x 41 sheet, row by row in the order of the vertex
// index: vertex (20, 20) gets (0.5, 0.5), and the last one (1, 1).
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

// The sizes are checked first because the loop indexes both vectors by the length of the first. A
// failed ASSERT leaves only this helper; the calling test runs on.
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
    // The sheet spans -5 to 5, so a vertex at x = 0 has the plain coordinate 0.5. The positions
    // must be those of the frame that wrote the coordinates: call this before anything moves the
    // sheet again.
    const Vec3 p = t.sim().newPos[k];
    out.push_back({uv[k].x - (p.x + 5) / 10, uv[k].y - (p.y + 5) / 10});
  }
  return out;
}

// Levels up to 0.01 either way count as off, the bound itself included. The dent moves vertices,
// yet their coordinates stay those of the grid and do not follow the positions.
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
  // A fresh scene goes through the same frames for each level, so two results can be compared
  // vertex by vertex.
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
  // Without this, a sheet with no distortion at all would pass the mirror check, since 0 equals
  // -0.
  EXPECT_GT(largest, 0.01f);  // the dent shows
}

TEST(Refraction, FlatSheetAtRestShowsTheGrid) {
  SimScene t;
  t.sim().parameters.refractionLevel = 0.8f;
  t.sim().Init();
  for (auto& p : t.sim().origPos) p.z = 0;
  t.sim().parameters.stretchFactor = 0;
  // With the sheet flat and each vertex at its rest place, the plain rectangle coordinates and the
  // grid agree: column 10 lies at x = -2.5, and (-2.5 + 5) / 10 = 10 / 40.
  for (size_t k = 0; k < t.sim().origPos.size(); ++k) t.sim().newPos[k] = t.sim().origPos[k];
  t.Frame();
  ExpectUvsNear(t.sim().uvs, GridUvs(), 1e-6f);
  // The flag tells that refraction is on, not that any coordinate differs from the grid.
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
  // Held by value, so that the frames below cannot change what they are compared with. The finger
  // goes on dragging vertices, but the coordinates must stay exactly equal until Init restores the
  // grid.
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
      // Hues run from 0.20 to 0.50, clear of the wrap at 0 and 1, so their plain average is
      // meaningful. Saturation stays at 0.5 or more and value at 0.3 or more: no pixel is grey or
      // black, which would have no hue.
      Rgba c = engine::HsvToRgb(0.35f + 0.15f * std::sin(static_cast<float>(x) / 17.0f),
                                0.5f + 0.4f * static_cast<float>(y) / static_cast<float>(h),
                                0.6f + 0.3f * std::cos(static_cast<float>(x + y) / 23.0f));
      // Half transparent, so that a tint setting alpha to 1 can be told from one that leaves it
      // alone.
      c.a = 0.5f;
      px.push_back(c);
    }
  tex->SetPixels(px);
  return tex;
}

// A scene whose slime shows the pattern, with the source texture kept at hand for comparison. The
// member order matters: texture is declared before t because members are built in that order and
// t's options are made from it.
struct TintScene {
  explicit TintScene(int w = 256, int h = 256) : texture(PatternTexture(w, h)), t(Options(texture)) {}
  static slimetoy::SlimeSceneOptions Options(std::shared_ptr<engine::Texture2D> tex) {
    slimetoy::SlimeSceneOptions o;
    o.mainTexture = std::move(tex);
    return o;
  }
  // Fetched anew at each call, because Init puts another texture in the material; a pointer taken
  // before Init would still be the source.
  std::shared_ptr<engine::Texture2D> Shown() { return t.s.material->MainTexture(); }
  std::shared_ptr<engine::Texture2D> texture;
  SimScene t;
};

// Hue is a circle, so the shorter way round counts: 0.95 and 0.05 differ by 0.9 directly but by
// 0.1 across the wrap. Both hues must lie between 0 and 1.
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
  // A colour carries the two shifts in its saturation and value, with 0.5 standing for no shift,
  // so this colour asks for the texture's own hue and nothing else.
  g.ChangeSlimeColor(SlimeSimulation::ConvertSlimeTextureHSVToColor(g.defaultTextureHue, 0, 0));
  EXPECT_TRUE(g.parameters.overrideTextureHue);
  EXPECT_TRUE(g.lastOverrideTextureHue);
  const auto& before = s.texture->GetPixels32();
  const auto& after = s.Shown()->GetPixels32();
  for (size_t k = 0; k < before.size(); ++k) {
    // One step of 8 bits is allowed for rounding on the way through HSV and back. The subtraction
    // is done in int, so a negative difference does not wrap.
    ASSERT_LE(std::abs(before[k].r - after[k].r), 1) << k;
    ASSERT_LE(std::abs(before[k].g - after[k].g), 1) << k;
    ASSERT_LE(std::abs(before[k].b - after[k].b), 1) << k;
    ASSERT_EQ(after[k].a, 255);
  }
}

TEST(Tint, HueRotatesEveryPixelByTheDifference) {
  // The two targets turn the hues in opposite directions and across both ends. With an average of
  // 0.35, a pixel at 0.50 goes to 1.05 and wraps to 0.05; one at 0.20 goes to -0.10 and wraps to
  // 0.90.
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
      // fmod keeps the sign of its first argument, so 2 is added first: -0.10 becomes 1.90 and
      // then 0.90.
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
  // The pixels passed in are only filled, from the captured HSV values; what they held does not
  // matter. Hue -1 means leave the hue. Every saturation falls to 0 or below and every value
  // reaches 1 or more before the clamp.
  s.t.sim().ChangeArrayHueSaturation(px, -1, -1, 1);  // grey at full value: white
  for (const Rgba& c : px) ASSERT_EQ(c, (Rgba{1, 1, 1, 1}));
}

TEST(Tint, RefusedSizes) {
  {
    TintScene s(256, 128);
    // Set before Init, so that Init itself applies the tint and meets the refusal. The message
    // gives the pixel count, 256 * 128 = 32768, not the two sides.
    s.t.sim().parameters.overrideTextureHue = true;
    s.t.sim().parameters.textureOverrideColor = {0.2f, 0.4f, 0.9f, 1};
    try {
      s.t.sim().Init();
      FAIL() << "a non-square texture was tinted";
    } catch (const engine::ArgumentError& e) {
      EXPECT_STREQ(e.what(), "Invalid texture size: 32768");
    }
    EXPECT_EQ(s.Shown()->GetPixels32(), s.texture->GetPixels32());  // left as it was
    // The flag is already set when the error is thrown, although no pixel was changed.
    EXPECT_TRUE(s.t.sim().lastOverrideTextureHue);
  }
  {
    TintScene s;
    s.t.sim().Init();
    // The capture above holds 65536 values, and the array must have exactly one pixel for each.
    std::vector<Rgba> px(3);
    try {
      s.t.sim().ChangeArrayHueSaturation(px, 0.5f, 0, 0);
      FAIL() << "a pixel array of the wrong size was accepted";
    } catch (const engine::ArgumentError& e) {
      EXPECT_STREQ(e.what(), "pixels array size differs from defaultHSVs (3 != 65536)");
    }
  }
}

// Every tint as the rule words it, pixel by pixel in plain arithmetic: RGB
// to HSV of the captured pixel, the hue turned with fmod, saturation and value
// shifted and clamped, HSV back to RGB, alpha 1. The texture holds every kind
// of pixel (greys, black, white, each channel dominant, ties); the tints turn
// hues past 1, leave them (-1), shift both ways. The working pixels equal the
// plain floats bit for bit, the texture their 8-bit rounding.
TEST(Tint, PixelsAreThoseOfThePlainRuleBitForBit) {
  auto tex = std::make_shared<engine::Texture2D>(64, 64);
  tex->name = "Every";
  std::vector<engine::Rgba32> px(64 * 64);
  uint32_t seed = 12345;
  for (size_t k = 0; k < px.size(); ++k) {
    // Unsigned arithmetic wraps, so every run gets the same pixels. Within one pixel b returns the
    // same byte for the same shift, which is how the greys and the ties come about.
    seed = seed * 1664525u + 1013904223u;
    const auto b = [&](int shift) { return static_cast<uint8_t>(seed >> shift); };
    switch (k % 8) {
      case 0: px[k] = {b(8), b(8), b(8), 255}; break;  // grey
      case 1: px[k] = {0, 0, 0, b(3)}; break;           // black
      case 2: px[k] = {255, 255, 255, 9}; break;        // white
      case 3: px[k] = {b(8), b(8), b(16), 255}; break;  // a tie of two
      default: px[k] = {b(8), b(16), b(24), b(4)}; break;
    }
  }
  tex->SetPixels32(px);
  slimetoy::SlimeSceneOptions o;
  o.mainTexture = tex;
  SimScene t(o);
  SlimeSimulation& g = t.sim();
  g.Init();
  // Read from the source texture and not from the one the material shows, so the tints below do
  // not alter it.
  const auto source = tex->GetPixels();
  auto plain = [&](float hue, float sat, float val) {
    // Makes the turn non-negative, so that fmod below lands in [0, 1). With an average of 0.4,
    // target 0.02 gives -0.38, then 0.62, and a pixel at 0.5 goes to 1.12 and ends at 0.12. Only
    // one whole turn is taken off here: 3.3 gives 2.9, then 1.9, and fmod drops the rest.
    float d = hue - g.defaultTextureHue;
    if (d > 1) d -= 1;
    else if (d < 0) d += 1;
    std::vector<Rgba> out;
    for (const Rgba& c : source) {
      float h, s, v;
      engine::RgbToHsv(c, h, s, v);
      if (hue != -1) h = std::fmod(d + h, 1.0f);
      if (sat != 0) s = std::min(1.0f, std::max(0.0f, s + sat));
      if (val != 0) v = std::min(1.0f, std::max(0.0f, v + val));
      Rgba rgb = engine::HsvToRgb(h, s, v);
      rgb.a = 1;
      out.push_back(rgb);
    }
    return out;
  };
  struct Case {
    float hue, sat, val;
  };
  const std::vector<Case> cases = {
      {g.defaultTextureHue, 0, 0}, {0.97f, 0, 0}, {0.02f, 0.3f, -0.2f}, {0.5f, -1, 0}, {0.61f, 0.9f, 0.9f},
      {-1, 0.4f, 0},               {-1, 0, -0.7f}, {0.25f, -0.3f, 1},   {-1, 0, 0},    {3.3f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hue " << c.hue << ", saturation " << c.sat << ", value " << c.val);
    const std::vector<Rgba> want = plain(c.hue, c.sat, c.val);
    std::vector<Rgba> got(g.reusablePixels.size());
    g.ChangeArrayHueSaturation(got, c.hue, c.sat, c.val);
    ASSERT_EQ(got.size(), want.size());
    // Comparing bytes also tells 0 from -0, which == would not. The plain rule must therefore keep
    // its order of float operations; an equivalent formula may round differently.
    ASSERT_EQ(std::memcmp(got.data(), want.data(), want.size() * sizeof(Rgba)), 0);
  }
  // Through the slime's colour: the texture shows those pixels, rounded.
  for (const Case& c : cases) {
    if (c.hue < 0 || c.hue >= 1) continue;  // a colour's hue lies in [0, 1)
    const Rgba colour = SlimeSimulation::ConvertSlimeTextureHSVToColor(c.hue, c.sat, c.val);
    SCOPED_TRACE(testing::Message() << "colour " << colour.r << ", " << colour.g << ", " << colour.b);
    // All cases tint the same scene in turn, yet each result is expected from the source pixels: a
    // tint replaces the one before and does not build on it.
    g.ChangeSlimeColor(colour);
    float H, S, V;
    engine::RgbToHsv(colour, H, S, V);
    // Shifts are read back from the colour: a shift of 0.3 is stored as 0.65, and 2 * 0.65 - 1 =
    // 0.3. The hue is read back too, because a saturation shift of -1 makes the colour grey and
    // its hue is lost.
    const std::vector<Rgba> want = plain(H, 2 * S - 1, 2 * V - 1);
    const auto& shown = t.s.material->MainTexture()->GetPixels32();
    ASSERT_EQ(shown.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) ASSERT_EQ(shown[k], engine::ToRgba32(want[k])) << "pixel " << k;
  }
}

// A new capture of the same, unchanged texture keeps the values worked out
// before; a texture whose pixels changed since gets new ones.
TEST(Tint, RecaptureFollowsTheTexturesPixels) {
  TintScene s;
  auto& g = s.t.sim();
  g.Init();
  // A copy, since the later captures write to the same member.
  const auto hsv = g.defaultHSVs;
  const float hue = g.defaultTextureHue;
  // With the override on, the second Init tints as well as captures. Equal values afterwards show
  // that the capture holds the untinted pixels.
  g.parameters.overrideTextureHue = true;
  g.parameters.textureOverrideColor = SlimeSimulation::ConvertSlimeTextureHSVToColor(0.8f, 0.2f, 0);
  s.t.s.material->SetMainTexture(s.texture);  // as applying the slime again puts it back
  g.Init();
  EXPECT_EQ(g.defaultHSVs, hsv);
  EXPECT_EQ(g.defaultTextureHue, hue);
  // Red pixels now: other values, another hue.
  s.texture->SetPixels(std::vector<Rgba>(65536, Rgba{1, 0, 0, 1}));
  s.texture->Apply();
  s.t.s.material->SetMainTexture(s.texture);
  g.Init();
  EXPECT_NE(g.defaultHSVs, hsv);
  // Pure red has hue 0 and full saturation and value, and the average of equal hues of 0 is 0.
  EXPECT_EQ(g.defaultHSVs[0], (std::array<float, 3>{0, 1, 1}));
  EXPECT_FLOAT_EQ(g.defaultTextureHue, 0.0f);
}

TEST(Tint, WithoutATextureNothingHappens) {
  SimScene t;
  t.sim().parameters.overrideTextureHue = true;
  t.sim().parameters.textureOverrideColor = {1, 0, 0, 1};
  t.sim().Init();
  t.sim().ChangeSlimeColor({0, 1, 0, 1});
  EXPECT_EQ(t.s.material->MainTexture(), nullptr);
  // The colour is still stored in the parameters, even though there is no texture to tint.
  EXPECT_EQ(t.sim().parameters.textureOverrideColor, (Rgba{0, 1, 0, 1}));
}

}  // namespace
