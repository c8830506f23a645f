/*
 * Computes the slime's colour and normal textures, a gloss texture and a domed star mesh from
 * formulas alone, so equal arguments give equal results. The two slime maps line up because both
 * rebuild the sparkles from the same seed and count and sample the same patterns at texel centres.
 * Each texture is filled in memory, passed to SetPixels and then finished with Apply; the star's
 * vertex lists go to BuildMesh.
 */
#include "tools/assetgen/Generators.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "tools/assetgen/GenUtil.h"
#include "tools/assetgen/Noise.h"

namespace slimetoy::assetgen {

using engine::Rgba;
using engine::Texture2D;
using engine::Vec2;
using engine::Vec3;

namespace {

using noise::Fbm;
using noise::Hash;
using noise::kTau;
using noise::Unit;

// Marble veins in 0..1: a warped periodic sine, softened.
float Marble(float u, float v, uint32_t seed) {
  // The sine's factors for u and v must stay whole numbers: a step of 1 in u then adds two full
  // turns and the veins meet at the texture's edge.
  float warp = Fbm(u, v, seed) * 3.0f;
  float s = std::sin(kTau * (2.0f * u + 1.0f * v) + warp * kTau * 0.9f);
  return 0.5f + 0.5f * s;
}

// Position and radius are in texture units, where the whole picture is 1 wide.
struct Sparkle {
  float u, v, radius, strength;
};

// Depends on nothing but seed and count, so separate calls agree. Each property hashes h with its
// own constant, which keeps size and strength from following position.
std::vector<Sparkle> Sparkles(unsigned seed, int count) {
  std::vector<Sparkle> out;
  for (int i = 0; i < count; ++i) {
    uint32_t h = Hash(static_cast<uint32_t>(i), 7u, seed + 991u);
    out.push_back({Unit(h), Unit(Hash(h, 3u, seed)), 0.004f + 0.006f * Unit(Hash(h, 5u, seed)),
                   0.35f + 0.65f * Unit(Hash(h, 9u, seed))});
  }
  return out;
}

// Sparkle brightness at (u, v), with wrap-around distances so it tiles.
float SparkleAt(const std::vector<Sparkle>& sparkles, float u, float v) {
  float best = 0;
  for (const Sparkle& s : sparkles) {
    float du = std::fabs(u - s.u), dv = std::fabs(v - s.v);
    // Takes the shorter way round: 0.99 and 0.01 are 0.98 apart directly but 0.02 across the edge.
    du = std::fmin(du, 1.0f - du);
    dv = std::fmin(dv, 1.0f - dv);
    float d = std::sqrt(du * du + dv * dv) / s.radius;
    // The falloff is squared, so halfway out a quarter of the strength is left. Taking the
    // maximum, not the sum, stops overlapping sparkles from exceeding the strongest one.
    if (d < 1.0f) best = std::fmax(best, s.strength * (1.0f - d) * (1.0f - d));
  }
  return best;
}

// The Fbm call must match the cloud in SlimeTexture, seed offset included, for the relief to
// follow the colours.
float Height(const std::vector<Sparkle>& sparkles, float u, float v, uint32_t seed) {
  return 0.6f * Marble(u, v, seed) + 0.25f * Fbm(u * 2.0f, v * 2.0f, seed + 17u) + 0.8f * SparkleAt(sparkles, u, v);
}

Rgba Mix(Rgba a, Rgba b, float t) { return Rgba::Lerp(a, b, t); }

}  // namespace

std::shared_ptr<Texture2D> SlimeTexture(int size, unsigned seed) {
  auto tex = std::make_shared<Texture2D>(size, size, true);
  const auto sparkles = Sparkles(seed, 140);
  const Rgba blush{0.97f, 0.80f, 0.89f, 1.0f};     // pastel pink
  const Rgba lilac{0.84f, 0.80f, 0.98f, 1.0f};     // pastel lilac
  const Rgba cream{1.00f, 0.95f, 0.93f, 1.0f};     // soft highlight in the veins
  std::vector<Rgba> px(static_cast<size_t>(size) * static_cast<size_t>(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      float m = Marble(u, v, seed);
      float cloud = Fbm(u * 2.0f, v * 2.0f, seed + 17u);
      Rgba c = Mix(blush, lilac, 0.25f + 0.5f * cloud);
      // Thin, bright veins where the marble peaks.
      float vein = std::pow(m, 6.0f);
      c = Mix(c, cream, 0.45f * vein);
      float spark = SparkleAt(sparkles, u, v);
      c = Mix(c, Rgba::White(), spark);
      c.a = 1.0f;
      px[static_cast<size_t>(x + y * size)] = c;
    }
  tex->SetPixels(px);
  tex->name = "Slime1";
  tex->Apply();
  return tex;
}

std::shared_ptr<Texture2D> SlimeNormalMap(int size, unsigned seed) {
  auto tex = std::make_shared<Texture2D>(size, size, true);
  const auto sparkles = Sparkles(seed, 140);
  std::vector<float> h(static_cast<size_t>(size) * static_cast<size_t>(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      h[static_cast<size_t>(x + y * size)] = Height(sparkles, (static_cast<float>(x) + 0.5f) / static_cast<float>(size),
                                                    (static_cast<float>(y) + 0.5f) / static_cast<float>(size), seed);
  // Slopes are taken per texel, so a larger size gives flatter relief at the same strength.
  std::vector<Rgba> px = NormalMapPixels(h, size, 2.5f);
  tex->SetPixels(px);
  tex->name = "Slime1_Normal";
  tex->Apply();
  return tex;
}

std::shared_ptr<Texture2D> GlossTexture(int size) {
  auto tex = std::make_shared<Texture2D>(size, size, true);
  std::vector<Rgba> px(static_cast<size_t>(size) * static_cast<size_t>(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      float r = std::sqrt(u * u + v * v);
      // Falls from 1 at the centre to 0.7 at r = 1; the clamp holds the corners at 0.7.
      float shade = 1.0f - 0.3f * engine::mathf::Clamp01(r);
      // Highlight up and to the left, where the scene's light comes from.
      float hu = u + 0.35f, hv = v - 0.35f;
      float spot = std::exp(-(hu * hu + hv * hv) * 18.0f);
      float l = engine::mathf::Clamp01(shade + 0.5f * spot);
      px[static_cast<size_t>(x + y * size)] = {l, l, l, 1.0f};
    }
  tex->SetPixels(px);
  tex->name = "StarGloss";
  tex->Apply();
  return tex;
}

std::shared_ptr<engine::Mesh> RoundedStarMesh(float radius, int rings, int segments) {
  // Outline radius: five rounded points (a raised cosine, sharpened a little).
  auto outline = [&](float angle) {
    // lobe is 1 at the five tips and 0 in the valleys, so the outline runs between 1 and 0.55 of
    // the radius.
    float lobe = 0.5f + 0.5f * std::cos(5.0f * angle);
    return radius * (0.55f + 0.45f * std::pow(lobe, 1.6f));
  };
  std::vector<Vec3> verts;
  std::vector<Vec2> uvs;
  std::vector<Rgba> colors;
  std::vector<int> tris;
  const float dome = 0.18f * radius;
  // The centre is vertex 0, and ringVertex's leading 1 skips it.
  verts.push_back({0, 0, -dome});
  uvs.push_back({0.5f, 0.5f});
  colors.push_back(Rgba::White());
  for (int r = 1; r <= rings; ++r) {
    float t = static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s < segments; ++s) {
      // Start at the top point.
      float angle = kTau * static_cast<float>(s) / static_cast<float>(segments) + kTau / 4.0f;
      // Undoes the quarter turn for the outline, so a tip lands at the top.
      float rad = outline(angle - kTau / 4.0f) * t;
      float x = rad * std::cos(angle), y = rad * std::sin(angle);
      verts.push_back({x, y, -dome * (1.0f - t * t)});
      uvs.push_back({0.5f + x / (2.0f * radius), 0.5f + y / (2.0f * radius)});
      float edge = 1.0f - 0.12f * t * t;
      colors.push_back({edge, edge, edge, 1.0f});
    }
  }
  // The remainder closes each ring: with 10 segments, (2, 10) gives 11, the same vertex as (2, 0).
  auto ringVertex = [&](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
  for (int s = 0; s < segments; ++s) {
    tris.insert(tris.end(), {0, ringVertex(1, s + 1), ringVertex(1, s)});
  }
  for (int r = 1; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      int a = ringVertex(r, s), b = ringVertex(r, s + 1), c = ringVertex(r + 1, s), d = ringVertex(r + 1, s + 1);
      // Splits each cell between rings into two triangles, wound the same way as the central fan.
      tris.insert(tris.end(), {a, b, d, a, d, c});
    }
  return BuildMesh("ChildStar", verts, uvs, colors, tris);
}

}  // namespace slimetoy::assetgen
