/*
 * Paints the slime textures texel by texel from recipes. MakeLook passes each texel centre to
 * SampleLook, which picks one pattern function; that function returns colour, relief and, for some
 * patterns, metal values as a Sample. The relief of the whole image is gathered first, because the
 * normal map needs neighbouring heights. Pattern functions keep no state: their randomness comes
 * from hashing cells with the recipe's seed, and small seed offsets separate the noise fields, so
 * altering an offset changes the look. GlitterDetail stands apart from the recipes but shares the
 * same cell and speck helpers.
 */
#include "tools/assetgen/SlimeLooks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "tools/assetgen/GenUtil.h"
#include "tools/assetgen/Noise.h"
#include "tools/assetgen/Raster.h"

namespace slimetoy::assetgen {

using engine::Rgba;
namespace mathf = engine::mathf;
using noise::Cellular;
using noise::Fbm;
using noise::FbmOf;
using noise::Hash;
using noise::kTau;
using noise::PeriodicNoise;
using noise::PeriodicNoise2;
using noise::Unit;

namespace {

// One texel of a look before it is written out.
struct Sample {
  // Pattern functions mostly reset alpha to 1 at the end, because scaling or mixing colours can
  // touch it.
  Rgba albedo;
  float height = 0;     // relief, roughly 0..1
  float metallic = 0;   // metal looks only
  // Ends up in the alpha channel of the metal map.
  float smoothness = 0;
};

// The edges may be given in falling order to get a falling curve: with 1.0 and 0.8, x = 0.8 gives
// 1, 0.9 gives 0.5 and 1.0 gives 0. They must not be equal.
float SmoothStep(float e0, float e1, float x) {
  float t = mathf::Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}
// Uses floor, so -0.25 gives 0.75. A tiny negative x can round to exactly 1, one reason callers
// cap the index they derive from it.
float Fract(float x) { return x - std::floor(x); }

// An index past the end repeats the last colour. The palette must not be empty, as size() - 1
// would wrap around.
const Rgba& Pal(const LookRecipe& r, size_t i) { return r.palette[std::min(i, r.palette.size() - 1)]; }

// Piecewise-linear ramp through the palette entries [first, last].
Rgba Ramp(const LookRecipe& r, size_t first, size_t last, float t) {
  // With first 0, last 6 and t = 0.5 the position is 3.0, which is entry 3 exactly. At t = 1 the
  // index is capped at 5 with fraction 1, giving entry 6. `last` must be greater than `first`.
  t = mathf::Clamp01(t) * static_cast<float>(last - first);
  size_t i = std::min(static_cast<size_t>(t), last - first - 1);
  return Mix(Pal(r, first + i), Pal(r, first + i + 1), t - static_cast<float>(i));
}

// Draws number k for a cell. Texels sharing a nearest point share its id, so they agree on that
// feature's size, colour and angle.
float Rand(uint32_t id, uint32_t k, uint32_t seed) { return Unit(Hash(id, k, seed)); }

// A bright speck of radius `radius` (cells) around the nearest point.
float Speck(const noise::Cell& c, float radius) {
  // The falloff is squared: halfway out the speck has a quarter of its strength. Only d1 is read,
  // so callers may pass a Cell holding just a distance.
  float t = c.d1 / radius;
  return t < 1.0f ? (1.0f - t) * (1.0f - t) : 0.0f;
}

// Warped domain: (u, v) pushed by two periodic noise fields.
void Warp(float& u, float& v, uint32_t seed, float amount) {
  // Both pushes are computed before u or v changes, so they read the same point. Each is at most
  // half of `amount`, and as the noise repeats per tile, u and u + 1 get the same push and stay
  // exactly 1 apart.
  float du = Fbm(u, v, seed + 71u) - 0.5f, dv = Fbm(u + 0.31f, v + 0.67f, seed + 83u) - 0.5f;
  u += amount * du;
  v += amount * dv;
}

Sample MarbleAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  float warp = Fbm(u, v, s) * 3.0f;
  // The factors on u and v are whole numbers, so the sine meets itself at the tile edge; the noise
  // bends its phase by up to 2.7 turns.
  float m = 0.5f + 0.5f * std::sin(kTau * (2.0f * u + v) + warp * kTau * 0.9f);
  float cloud = Fbm(u * 2.0f, v * 2.0f, s + 17u);
  Rgba c = Mix(Pal(r, 0), Pal(r, 1), 0.2f + 0.6f * cloud);
  // The exponent narrows the veins: with a = 5, m = 0.9 keeps 0.59 but m = 0.5 only 0.03.
  float vein = std::pow(m, r.a > 0 ? r.a : 6.0f);
  c = Mix(c, Pal(r, 2), 0.6f * vein);
  auto cell = Cellular(u, v, 40, s + 5u);
  // b is a percentage: 6 lights about 96 of the 40 x 40 cells.
  float spark = Rand(cell.id, 3u, s) < r.b * 0.01f ? Speck(cell, 0.18f) : 0.0f;
  c = Mix(c, Rgba::White(), spark);
  return {c, 0.6f * m + 0.25f * cloud + 0.8f * spark};
}

Sample SwirlAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  float wu = u, wv = v;
  // The second warp starts from the already displaced point, which folds the bands into finer
  // curls.
  Warp(wu, wv, s, r.b > 0 ? r.b : 0.6f);
  Warp(wu, wv, s + 9u, 0.35f);
  const int bands = r.a > 0 ? static_cast<int>(r.a) : 2;
  const size_t n = r.palette.size();
  // Diagonal bands; the warp keeps their count per tile an integer, so they tile.
  float t = Fract(static_cast<float>(bands) * (wu + wv)) * static_cast<float>(n);
  // The product can round up to n, which would index past the palette; the cap prevents that.
  size_t i = std::min(static_cast<size_t>(t), n - 1);
  float f = t - static_cast<float>(i);
  // A band stays flat for 62% of its width, then blends into the next. The modulo joins the last
  // colour to the first.
  Rgba c = Mix(r.palette[i], r.palette[(i + 1) % n], SmoothStep(0.62f, 1.0f, f));
  float edge = std::min(f, 1.0f - f);
  c = Mix(c, Rgba::White(), 0.35f * (1.0f - SmoothStep(0.0f, 0.05f, edge)));
  // Relief rises along band borders, on both sides of the thin pale line.
  float ridge = 1.0f - SmoothStep(0.0f, 0.12f, edge);
  return {c, 0.35f * ridge + 0.3f * Fbm(u * 2.0f, v * 2.0f, s + 3u)};
}

Sample GlitterAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  float base = Fbm(u * 2.0f, v * 2.0f, s);
  Rgba c = Pal(r, 0) * (0.92f + 0.16f * base);
  c.a = 1;
  const int cells = r.a > 0 ? static_cast<int>(r.a) : 90;
  auto cell = Cellular(u, v, cells, s + 11u, 0.9f);
  float h = 0.3f * base;
  // The draw decides per cell whether a flake exists; b is that share.
  if (Rand(cell.id, 1u, s) < (r.b > 0 ? r.b : 0.55f)) {
    float radius = 0.2f + 0.18f * Rand(cell.id, 2u, s);
    if (cell.d1 < radius) {
      // Most flakes are a shade off the base; one in four catches the light.
      bool hot = Rand(cell.id, 7u, s) < 0.25f;
      Rgba flake = hot ? Rgba::White() : Mix(Pal(r, 0), Pal(r, 1), 0.4f + 0.6f * Rand(cell.id, 5u, s));
      float bright = hot ? 1.0f : 0.8f + 0.4f * Rand(cell.id, 4u, s);
      c = Mix(c, flake * bright, hot ? 0.9f : 0.6f);
      c.a = 1;
      // Each flake lies a little tilted, so the highlights land on some and not others.
      float ang = kTau * Rand(cell.id, 6u, s);
      // The nearest point can lie beyond the tile's edge, so this offset stays small across the
      // seam instead of jumping by a whole tile.
      float x = u * static_cast<float>(cells) - cell.px, y = v * static_cast<float>(cells) - cell.py;
      // A linear ramp has a constant slope, so the whole flake gets one normal.
      h = 0.4f + 0.35f * (x * std::cos(ang) + y * std::sin(ang));
    }
  }
  return {c, h};
}

Sample GalaxyAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  float wu = u, wv = v;
  Warp(wu, wv, s, 0.9f);
  // Six octaves from three cells give broad clouds with fine detail.
  float n = FbmOf(wu, wv, s + 2u, 6, 3);
  float dust = FbmOf(wu + 0.2f, wv, s + 7u, 5, 6);
  Rgba c = Ramp(r, 0, 2, SmoothStep(0.3f, 0.78f, n));
  c = Mix(c, Pal(r, 2), 0.35f * SmoothStep(0.62f, 0.9f, dust * n * 1.6f));
  const int cells = r.a > 0 ? static_cast<int>(r.a) : 70;
  auto small = Cellular(u, v, cells, s + 13u);
  // The sixth power leaves few bright stars: a draw of 0.9 gives 0.53, a draw of 0.5 only 0.016.
  float star = std::pow(Rand(small.id, 1u, s), 6.0f) * Speck(small, 0.16f) * 3.0f;
  // Large stars use a grid a sixth as fine: 80 cells become 13. A positive a must be at least 6,
  // or this grid would have no cells.
  auto big = Cellular(u, v, cells / 6, s + 17u);
  float glint = 0;
  if (Rand(big.id, 1u, s) < 0.45f) {
    float x = std::fabs(u * static_cast<float>(cells / 6) - big.px), y = std::fabs(v * static_cast<float>(cells / 6) - big.py);
    // Each product fades fast along one axis and slowly along the other; their sum is a four-armed
    // cross.
    glint = std::exp(-x * 40.0f) * std::exp(-y * 6.0f) + std::exp(-y * 40.0f) * std::exp(-x * 6.0f);
    glint = glint * 0.8f + Speck(big, 0.06f) * 1.5f;
  }
  float light = mathf::Clamp01(star + glint);
  c = Mix(c, Mix(Rgba::White(), Pal(r, 3), 0.4f), light);
  c.a = 1;
  return {c, 0.25f * n + 0.6f * light};
}

Sample JellyAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  float wu = u, wv = v;
  Warp(wu, wv, s, 0.5f);
  // Folding the noise about 0.5 turns its mid-level contours into ridges: 0.5 gives 1 and 0.25
  // gives 0.5. The seventh power then thins them to lines.
  float ridge = 1.0f - std::fabs(2.0f * FbmOf(wu, wv, s + 1u, 4, 4) - 1.0f);
  float caustic = std::pow(ridge, 7.0f);
  Rgba c = Mix(Pal(r, 0), Pal(r, 1), 0.7f * caustic);
  const int cells = r.a > 0 ? static_cast<int>(r.a) : 18;
  auto cell = Cellular(u, v, cells, s + 5u, 0.7f);
  float h = 0.4f * caustic;
  if (Rand(cell.id, 1u, s) < 0.5f) {
    // Squaring the draw favours small bubbles in the 0.1 to 0.35 range.
    float radius = 0.1f + 0.25f * std::pow(Rand(cell.id, 2u, s), 2.0f);
    float t = cell.d1 / radius;
    if (t < 1.0f) {
      float rim = SmoothStep(0.7f, 0.95f, t) * (1.0f - SmoothStep(0.95f, 1.0f, t));
      float x = u * static_cast<float>(cells) - cell.px, y = v * static_cast<float>(cells) - cell.py;
      // The highlight sits 0.4 of a radius left of and above the bubble's centre, v running
      // upward.
      float hi = Speck({std::sqrt((x + 0.4f * radius) * (x + 0.4f * radius) + (y - 0.4f * radius) * (y - 0.4f * radius))},
                       0.3f * radius);
      c = Mix(c, Pal(r, 2), 0.25f + 0.55f * rim);
      c = Mix(c, Rgba::White(), hi);
      // A hemisphere replaces the caustic relief inside the bubble.
      h = std::sqrt(1.0f - t * t);
    }
  }
  c.a = 1;
  return {c, h};
}

Sample MetalAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  // Cells are 40 times longer along u than along v, which draws the noise out into horizontal
  // brush strokes. Both pairs of periods are whole, so they wrap.
  float streak = 0.6f * PeriodicNoise2(u, v, 4, 160, s) + 0.4f * PeriodicNoise2(u, v, 8, 320, s + 1u);
  float broad = Fbm(u, v, s + 2u);
  float k = r.a > 0 ? r.a : 0.3f;
  Rgba c = Mix(Pal(r, 0), Pal(r, 1), mathf::Clamp01(0.5f + k * (streak - 0.5f) * 2.0f + 0.4f * (broad - 0.5f)));
  c.a = 1;
  Sample out{c, 0.25f * streak + 0.3f * broad};
  out.metallic = 0.35f + 0.15f * broad;
  out.smoothness = 0.7f + 0.25f * streak;
  return out;
}

Sample HoloAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  float wu = u, wv = v;
  Warp(wu, wv, s, 0.7f);
  const float bands = std::round(r.a > 0 ? r.a : 2.0f);  // whole bands per tile, so it tiles
  // Hue 0 and hue 1 are the same red, so the jump in Fract doesn't show.
  float h = Fract(bands * (wu + wv) + 0.3f * Fbm(u * 2.0f, v * 2.0f, s + 5u));
  Rgba rainbow = engine::HsvToRgb(h, r.b > 0 ? r.b : 0.35f, 1.0f, false);
  Rgba c = Mix(rainbow, Pal(r, 0), 0.25f);
  c.a = 1;
  float wave = 0.5f + 0.5f * std::sin(kTau * (3.0f * u + 2.0f * v) + 4.0f * Fbm(u, v, s + 8u));
  Sample out{c, 0.3f * wave};
  out.metallic = 0.2f + 0.2f * wave;
  // Constant smoothness leaves the sheen to the wave in relief and metallic.
  out.smoothness = 0.92f;
  return out;
}

Sample StripesAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  const size_t n = r.palette.size();
  const float pairs = std::round(r.a > 0 ? r.a : 5.0f);
  float wobble = 0.05f * (Fbm(u, v, s) - 0.5f);
  // The palette repeats `pairs` times per tile, so four colours and a = 4 make 16 stripes across
  // u.
  float t = Fract(pairs * (u + v) + wobble) * static_cast<float>(n);
  size_t i = std::min(static_cast<size_t>(t), n - 1);
  float f = t - static_cast<float>(i);
  float soft = r.b > 0 ? r.b : 0.06f;
  // Blending takes up only the last `soft` part of a stripe: 0.05 means its final 5%.
  Rgba c = Mix(r.palette[i], r.palette[(i + 1) % n], SmoothStep(1.0f - soft, 1.0f, f));
  float glossLine = std::exp(-std::pow((f - 0.3f) / 0.08f, 2.0f));
  c = Mix(c, Rgba::White(), 0.18f * glossLine);
  c.a = 1;
  // Half a sine per stripe rounds it like a cord, with its contribution zero at both borders.
  return {c, 0.5f * std::sin(engine::kPi * f) + 0.15f * Fbm(u * 2.0f, v * 2.0f, s + 4u)};
}

Sample CloudAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  float wu = u, wv = v;
  Warp(wu, wv, s, 0.4f);
  float d = FbmOf(wu, wv, s + 1u, 6, 3);
  float puff = SmoothStep(0.4f, 0.7f, d);
  // Lit from above: the cloud is brighter where its density rises upward.
  float above = FbmOf(wu, wv + 0.012f, s + 1u, 6, 3);
  // The gain of 25 makes small differences count: a rise of 0.01 gives 0.75, and 0.02 already
  // saturates.
  float lit = mathf::Clamp01(0.5f + (above - d) * 25.0f);
  Rgba c = Mix(Pal(r, 0), Pal(r, 1), puff);
  // Shade needs both cloud and lack of light, so open sky keeps its colour.
  c = Mix(c, Pal(r, 2), (1.0f - lit) * puff * 0.6f);
  c.a = 1;
  return {c, (r.a > 0 ? r.a : 1.0f) * puff + 0.3f * d};
}

Sample ButterAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  float soft = Fbm(u * 2.0f, v * 2.0f, s);
  float ridge = 1.0f - std::fabs(2.0f * FbmOf(u, v, s + 3u, 4, 3) - 1.0f);
  float fold = SmoothStep(0.86f, 0.985f, ridge);
  // Samples the fold noise a hundredth of a tile away, which sets the sheen beside the crease; the
  // factor 1 - fold keeps it off the crease itself.
  float sheenRidge = 1.0f - std::fabs(2.0f * FbmOf(u + 0.01f, v - 0.01f, s + 3u, 4, 3) - 1.0f);
  float sheen = SmoothStep(0.9f, 1.0f, sheenRidge) * (1.0f - fold);
  Rgba c = Pal(r, 0) * (0.94f + 0.1f * soft);
  c = Mix(c, Pal(r, 1), 0.45f * fold);
  c = Mix(c, Pal(r, 2), 0.5f * sheen);
  c.a = 1;
  return {c, 0.5f * ridge + 0.35f * soft};
}

Sample BeadsAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  const int cells = r.a > 0 ? static_cast<int>(r.a) : 16;
  // Low jitter keeps the points near their cell centres, so the beads look packed in rows.
  auto cell = Cellular(u, v, cells, s, 0.35f);
  float radius = 0.4f + 0.07f * Rand(cell.id, 1u, s);
  float t = cell.d1 / radius;
  if (t >= 1.0f) {
    Rgba glue = Pal(r, 0) * (0.85f + 0.15f * Fbm(u * 4.0f, v * 4.0f, s + 2u));
    glue.a = 1;
    return {glue, 0.0f};
  }
  size_t colours = r.palette.size() - 1;
  // Entry 0 is the glue, so beads draw from entry 1 on. The palette needs two entries or more
  // because the modulus is its size less one.
  Rgba bead = r.palette[1 + static_cast<size_t>(Hash(cell.id, 3u, s) % colours)];
  // Height of a unit sphere above its rim; it serves both the shading and the relief.
  float z = std::sqrt(1.0f - t * t);
  float x = u * static_cast<float>(cells) - cell.px, y = v * static_cast<float>(cells) - cell.py;
  float hi = Speck({std::sqrt((x + 0.35f * radius) * (x + 0.35f * radius) + (y - 0.35f * radius) * (y - 0.35f * radius))},
                   0.28f * radius);
  Rgba c = bead * (0.72f + 0.28f * z);
  c = Mix(c, Rgba::White(), 0.7f * hi);
  c.a = 1;
  return {c, 0.9f * z};
}

Sample ScalesAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  // Columns of scales across; rows half a scale apart, every other row
  // shifted by half a scale. Each scale shows its lower half, and a lower row
  // lies over the one above it.
  const int cols = r.a > 0 ? static_cast<int>(r.a) : 10;
  const int rows = 2 * cols;
  float x = u * static_cast<float>(cols), y = v * static_cast<float>(cols);
  constexpr float radius = 0.62f;
  float best = 1.0f;
  int bestRow = 0;
  float bestCol = 0;
  bool found = false;
  // Rows are tried from the bottom up and the first hit ends the search, which is what puts a
  // lower scale on top. At x = 0, y = 1 the search covers rows 1 to 4: row 1 fails the dy test and
  // row 2 matches with d = 0.
  for (int j = static_cast<int>(std::floor(y / 0.5f)) - 1; j <= static_cast<int>(std::floor(y / 0.5f)) + 2 && !found; ++j) {
    // An odd negative j has remainder -1, which still takes the shifted branch.
    float off = (j % 2 == 0) ? 0.0f : 0.5f;
    float cy = 0.5f * static_cast<float>(j);
    float cx = std::floor(x - off + 0.5f) + off;
    for (float c = cx - 1.0f; c <= cx + 1.0f && !found; c += 1.0f) {
      float dx = x - c, dy = y - cy;
      float d = std::sqrt(dx * dx + dy * dy) / radius;
      // The dy limit rejects points more than 0.08 above a scale's centre, leaving its lower part
      // visible.
      if (d < 1.0f && dy <= 0.08f) {
        best = d;
        bestRow = j;
        bestCol = c;
        found = true;
      }
    }
  }
  float pos = Fract(static_cast<float>(bestRow) / static_cast<float>(rows) + 0.12f * std::sin(kTau * u));
  Rgba c = Ramp(r, 0, r.palette.size() - 1, 0.5f + 0.5f * std::sin(kTau * (pos + 0.25f * u)));
  // Lighter toward the middle, a dark rim where the next scale overlaps.
  c = c * (1.05f - 0.2f * best) * (1.0f - 0.35f * SmoothStep(0.82f, 1.0f, best));
  c = Mix(c, Rgba::White(), 0.3f * std::exp(-std::pow((best - 0.4f) / 0.12f, 2.0f)));
  c.a = 1;
  // Centres fall on half columns, so doubling makes them whole. Wrapping gives a scale cut by the
  // tile edge the same id on both sides.
  uint32_t id = Hash(static_cast<uint32_t>(noise::Wrap(static_cast<int>(std::floor(bestCol * 2.0f)), cols * 2)),
                     static_cast<uint32_t>(noise::Wrap(bestRow, rows)), s);
  Sample out{c, 1.0f - best * best};
  out.metallic = 0.2f + 0.25f * Unit(id);
  out.smoothness = 0.85f + 0.1f * (1.0f - best);
  return out;
}

// Polished metal seen from the front: the surroundings mirrored as soft
// bands of light and shade, meant to be shown through refraction so that
// they slide over the dents like real reflections.
Sample MirrorAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  float wu = u, wv = v;
  Warp(wu, wv, s, 0.5f);
  const float bands = std::round(r.a > 0 ? r.a : 3.0f);
  // Bands run across the picture and repeat a whole number of times in v; the sine makes them sway
  // twice per tile.
  float t = Fract(bands * wv + 0.08f * std::sin(kTau * 2.0f * wu));
  Rgba c = Ramp(r, 0, r.palette.size() - 1, t);
  c = c * (0.94f + 0.1f * Fbm(u * 3.0f, v * 3.0f, s + 4u));
  c.a = 1;
  Sample out{c, 0.15f * Fbm(u * 2.0f, v * 2.0f, s + 5u)};
  out.metallic = 0.3f;
  out.smoothness = 0.95f;
  return out;
}

Sample TieDyeAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  float wu = u, wv = v;
  Warp(wu, wv, s, 0.8f);
  const float bands = std::round(r.a > 0 ? r.a : 3.0f);
  float t = bands * (wu + wv) + 0.6f * std::sin(kTau * u) * std::cos(kTau * v);
  float crinkle = 1.0f - std::fabs(2.0f * FbmOf(u * 3.0f, v * 3.0f, s + 4u, 4, 4) - 1.0f);
  // Only the crests of the crinkle count as undyed, and there the saturation falls to a quarter:
  // 0.55 becomes about 0.14.
  float undyed = SmoothStep(0.8f, 0.97f, crinkle);
  Rgba c = engine::HsvToRgb(Fract(t), (r.b > 0 ? r.b : 0.55f) * (1.0f - 0.75f * undyed), 1.0f, false);
  c.a = 1;
  return {c, 0.4f * crinkle};
}

Sample FacetsAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  const int cells = r.a > 0 ? static_cast<int>(r.a) : 9;
  auto cell = Cellular(u, v, cells, s, 0.9f);
  float x = u * static_cast<float>(cells) - cell.px, y = v * static_cast<float>(cells) - cell.py;
  float ang = kTau * Rand(cell.id, 1u, s), tilt = 0.4f + 0.5f * Rand(cell.id, 2u, s);
  // Each facet is a flat plane with its own direction and steepness, so it catches light as a
  // single face.
  float plane = tilt * (x * std::cos(ang) + y * std::sin(ang));
  // On a border the two nearest points are equally far, so a small d2 - d1 marks the edge. It is
  // whitened and sunk slightly in the relief.
  float edge = 1.0f - SmoothStep(0.0f, 0.06f, cell.d2 - cell.d1);
  Rgba c = Mix(Pal(r, 0), Pal(r, 1), Rand(cell.id, 3u, s));
  c = Mix(c, Pal(r, 2), 0.3f * mathf::Clamp01(plane + 0.5f));
  c = Mix(c, Rgba::White(), 0.55f * edge);
  c.a = 1;
  Sample out{c, 0.5f + plane * 0.8f - 0.2f * edge};
  out.metallic = 0.2f + 0.25f * Rand(cell.id, 4u, s);
  out.smoothness = 0.9f;
  return out;
}

Sample FizzAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  Rgba c = Pal(r, 0) * (0.93f + 0.12f * Fbm(u * 2.0f, v * 2.0f, s));
  c.a = 1;
  const int cells = r.a > 0 ? static_cast<int>(r.a) : 26;
  float h = 0;
  for (int layer = 0; layer < 2; ++layer) {
    // The second layer has twice as many cells, so its bubbles are half the size, and it paints
    // over the first.
    auto cell = Cellular(u, v, cells * (layer + 1), s + 7u + static_cast<uint32_t>(layer), 0.8f);
    if (Rand(cell.id, 1u, s) > 0.65f) continue;
    float radius = 0.08f + 0.26f * Rand(cell.id, 2u, s);
    float t = cell.d1 / radius;
    if (t >= 1.0f) continue;
    float rim = SmoothStep(0.65f, 0.92f, t) * (1.0f - SmoothStep(0.92f, 1.0f, t));
    c = Mix(c, Mix(Pal(r, 0), Rgba::White(), 0.35f), 0.5f);
    c = Mix(c, Pal(r, 1), 0.8f * rim);
    float x = u * static_cast<float>(cells * (layer + 1)) - cell.px, y = v * static_cast<float>(cells * (layer + 1)) - cell.py;
    float hi = Speck({std::sqrt((x + 0.4f * radius) * (x + 0.4f * radius) + (y - 0.4f * radius) * (y - 0.4f * radius))},
                     0.25f * radius);
    c = Mix(c, Rgba::White(), hi);
    // Taking the maximum lets the higher bubble win where two overlap.
    h = std::max(h, std::sqrt(1.0f - t * t));
  }
  c.a = 1;
  return {c, h};
}

Sample LavaAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  float wu = u, wv = v;
  Warp(wu, wv, s, 0.5f);
  const int cells = r.a > 0 ? static_cast<int>(r.a) : 7;
  auto cell = Cellular(wu, wv, cells, s + 1u, 0.9f);
  // Cracks follow the borders of the warped cells, which bends their otherwise straight lines.
  float crack = 1.0f - SmoothStep(0.0f, 0.12f, cell.d2 - cell.d1);
  float ridge = 1.0f - std::fabs(2.0f * FbmOf(wu, wv, s + 2u, 5, 4) - 1.0f);
  float hot = mathf::Clamp01(std::max(crack, std::pow(ridge, 5.0f)));
  Rgba c = Ramp(r, 0, 2, hot);
  c = c * (0.85f + 0.3f * Fbm(u * 4.0f, v * 4.0f, s + 3u));
  c.a = 1;
  // Heat lowers the relief, so the cooled crust stands above the glowing cracks.
  return {c, 0.8f * (1.0f - hot) + 0.2f * Fbm(u * 2.0f, v * 2.0f, s + 5u)};
}

Sample ConfettiAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  Rgba c = Mix(Pal(r, 0), Pal(r, 1), Fbm(u, v, s));
  const int cells = r.a > 0 ? static_cast<int>(r.a) : 28;
  float h = 0.2f * Fbm(u * 2.0f, v * 2.0f, s + 1u);
  for (int layer = 0; layer < 2; ++layer) {
    auto cell = Cellular(u, v, cells, s + 3u + 11u * static_cast<uint32_t>(layer), 0.8f);
    if (Rand(cell.id, 1u, s) > 0.8f) continue;
    float ang = kTau * Rand(cell.id, 2u, s);
    float x = u * static_cast<float>(cells) - cell.px, y = v * static_cast<float>(cells) - cell.py;
    // Turns the offset into the sprinkle's own axes. With along 0.24 and across 0.03, the excess
    // over len is 0.04, the distance 0.05, and d = 0.71, which is inside.
    float along = x * std::cos(ang) + y * std::sin(ang), across = -x * std::sin(ang) + y * std::cos(ang);
    float len = 0.2f, rad = 0.07f;
    float a = std::max(std::fabs(along) - len, 0.0f);
    float d = std::sqrt(a * a + across * across) / rad;
    if (d < 1.0f) {
      size_t colours = r.palette.size() - 2;
      // Entries 0 and 1 colour the base, so sprinkles start at entry 2 and the palette needs at
      // least three.
      Rgba sprinkle = r.palette[2 + static_cast<size_t>(Hash(cell.id, 3u, s) % colours)];
      float z = std::sqrt(1.0f - d * d);
      // Overwrites rather than blends, so a sprinkle of the second layer hides the first.
      c = sprinkle * (0.8f + 0.25f * z);
      h = 0.3f + 0.7f * z;
    }
  }
  c.a = 1;
  return {c, h};
}

Sample SpeckleAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  Rgba c = Pal(r, 0) * (0.92f + 0.14f * Fbm(u * 2.0f, v * 2.0f, s));
  const int cells = r.a > 0 ? static_cast<int>(r.a) : 30;
  auto cell = Cellular(u, v, cells, s + 1u, 0.9f);
  float h = 0.25f * Fbm(u * 3.0f, v * 3.0f, s + 2u);
  if (Rand(cell.id, 1u, s) < (r.b > 0 ? r.b : 0.6f)) {
    // Fine noise varies the radius from texel to texel, which makes the chips' outlines ragged
    // instead of round.
    float radius = (0.12f + 0.22f * Rand(cell.id, 2u, s)) * (0.75f + 0.5f * Fbm(u * 8.0f, v * 8.0f, s + 3u));
    float t = cell.d1 / radius;
    if (t < 1.0f) {
      size_t colours = r.palette.size() - 1;
      c = Mix(c, r.palette[1 + static_cast<size_t>(Hash(cell.id, 3u, s) % colours)], SmoothStep(1.0f, 0.8f, t));
      h += 0.5f * (1.0f - t);
    }
  }
  c.a = 1;
  return {c, h};
}

Sample SnowAt(const LookRecipe& r, float u, float v) {
  const uint32_t s = r.seed;
  float drift = FbmOf(u, v, s, 5, 3);
  // Three octaves from 32 cells add a fine grain over the broad drifts.
  float grain = FbmOf(u, v, s + 1u, 3, 32);
  // Entry 1 is the colour of the hollows and entry 0 that of the crests.
  Rgba c = Mix(Pal(r, 1), Pal(r, 0), SmoothStep(0.3f, 0.7f, drift));
  const int cells = r.a > 0 ? static_cast<int>(r.a) : 80;
  auto cell = Cellular(u, v, cells, s + 2u);
  float spark = Rand(cell.id, 1u, s) < 0.35f ? Speck(cell, 0.14f) : 0.0f;
  c = Mix(c, Rgba::White(), spark);
  c.a = 1;
  return {c, 0.5f * drift + 0.35f * grain + 0.4f * spark};
}

// A new Pattern needs a case here; a value without one falls through to a default Sample.
Sample SampleLook(const LookRecipe& r, float u, float v) {
  switch (r.pattern) {
    case Pattern::Marble: return MarbleAt(r, u, v);
    case Pattern::Swirl: return SwirlAt(r, u, v);
    case Pattern::Glitter: return GlitterAt(r, u, v);
    case Pattern::Galaxy: return GalaxyAt(r, u, v);
    case Pattern::Jelly: return JellyAt(r, u, v);
    case Pattern::Metal: return MetalAt(r, u, v);
    case Pattern::Mirror: return MirrorAt(r, u, v);
    case Pattern::Holo: return HoloAt(r, u, v);
    case Pattern::Stripes: return StripesAt(r, u, v);
    case Pattern::Cloud: return CloudAt(r, u, v);
    case Pattern::Butter: return ButterAt(r, u, v);
    case Pattern::Beads: return BeadsAt(r, u, v);
    case Pattern::Scales: return ScalesAt(r, u, v);
    case Pattern::TieDye: return TieDyeAt(r, u, v);
    case Pattern::Facets: return FacetsAt(r, u, v);
    case Pattern::Fizz: return FizzAt(r, u, v);
    case Pattern::Lava: return LavaAt(r, u, v);
    case Pattern::Confetti: return ConfettiAt(r, u, v);
    case Pattern::Speckle: return SpeckleAt(r, u, v);
    case Pattern::Snow: return SnowAt(r, u, v);
  }
  return {};
}

std::shared_ptr<engine::Texture2D> NewTexture(int size, const std::string& name, const std::vector<Rgba>& px) {
  auto tex = std::make_shared<engine::Texture2D>(size, size, true);
  tex->SetPixels(px);
  tex->name = name;
  tex->Apply();
  return tex;
}

}  // namespace

LookTextures MakeLook(const LookRecipe& r) {
  const int n = r.size;
  const size_t count = static_cast<size_t>(n) * static_cast<size_t>(n);
  // The metal buffer stays empty for ordinary looks, so the loop must write to it only when
  // r.metal is set.
  std::vector<Rgba> albedo(count), metal(r.metal ? count : 0);
  std::vector<float> height(count);
  // Texture rows run bottom to top, and so does v: the normal map's green
  // channel then points up the texture, as tangent space wants it.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      size_t i = static_cast<size_t>(x + y * n);
      Sample s = SampleLook(r, (static_cast<float>(x) + 0.5f) / static_cast<float>(n),
                            (static_cast<float>(y) + 0.5f) / static_cast<float>(n));
      albedo[i] = s.albedo;
      height[i] = s.height;
      if (r.metal) metal[i] = {s.metallic, s.metallic, s.metallic, s.smoothness};
    }
  // Slopes per texel shrink as the texture grows; scale them back to 256-texel terms.
  std::vector<Rgba> normal = NormalMapPixels(height, n, r.normalStrength * static_cast<float>(n) / 256.0f);
  LookTextures out;
  out.albedo = NewTexture(n, r.name, albedo);
  out.normal = NewTexture(n, r.name + "_Normal", normal);
  // Without the metal flag this member stays as constructed.
  if (r.metal) out.metal = NewTexture(n, r.name + "_Metal", metal);
  return out;
}

// Scatters sparks on mid grey from two cell grids, 24 and 42 across; `colourful` swaps white
// flakes for pale random hues.
std::shared_ptr<engine::Texture2D> GlitterDetail(const std::string& name, int size, unsigned seed, bool colourful) {
  std::vector<Rgba> px(static_cast<size_t>(size) * static_cast<size_t>(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      Rgba c{0.5f, 0.5f, 0.5f, 1.0f};
      for (int layer = 0; layer < 2; ++layer) {
        auto cell = Cellular(u, v, 24 + 18 * layer, seed + static_cast<uint32_t>(layer) * 31u, 0.9f);
        // Leaves about half of the cells empty.
        if (Rand(cell.id, 1u, seed) > 0.5f) continue;
        float spark = Speck(cell, 0.16f + 0.12f * Rand(cell.id, 2u, seed));
        if (spark <= 0) continue;
        Rgba flake = colourful ? engine::HsvToRgb(Rand(cell.id, 3u, seed), 0.45f, 1.0f, false) : Rgba::White();
        // The gain flattens the centre: any spark above about 0.56 shows the full flake colour,
        // and only the rim fades into the grey.
        c = Mix(c, flake, std::min(1.0f, spark * 1.8f));
      }
      c.a = 1;
      px[static_cast<size_t>(x + y * size)] = c;
    }
  return NewTexture(size, name, px);
}

}  // namespace slimetoy::assetgen
