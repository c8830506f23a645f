// Seeded, tileable noise for the texture generators: an integer hash, value
// noise on a wrapping lattice, fractal sums of it and cellular (Voronoi)
// noise. Everything is a pure function of its arguments, so a generator that
// uses it writes the same pixels on every run. Coordinates u, v are in
// texture units: a period of 1 tiles the image once.
#pragma once

#include <cmath>
#include <cstdint>

namespace slimetoy::assetgen::noise {

constexpr float kTau = 6.28318530718f;

inline uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// A hash as a float in [0, 1].
inline float Unit(uint32_t h) { return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffff); }

inline float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

inline int Wrap(int i, int period) { return ((i % period) + period) % period; }

// Value noise in [0, 1] on a lattice of periodU x periodV cells that wraps,
// so the image tiles; unequal periods give streaks (brushed metal).
inline float PeriodicNoise2(float u, float v, int periodU, int periodV, uint32_t seed) {
  float x = u * static_cast<float>(periodU), y = v * static_cast<float>(periodV);
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = Smooth(x - static_cast<float>(x0)), fy = Smooth(y - static_cast<float>(y0));
  auto at = [&](int ix, int iy) {
    return Unit(Hash(static_cast<uint32_t>(Wrap(ix, periodU)), static_cast<uint32_t>(Wrap(iy, periodV)), seed));
  };
  float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

inline float PeriodicNoise(float u, float v, int period, uint32_t seed) {
  return PeriodicNoise2(u, v, period, period, seed);
}

// Fractal sum in [0, 1]: `octaves` layers from `period` cells up, each twice
// as fine and half as strong as the one before.
inline float FbmOf(float u, float v, uint32_t seed, int octaves, int period) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o, period *= 2) {
    sum += amp * PeriodicNoise(u, v, period, seed + static_cast<uint32_t>(o) * 101u);
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

// The common case: five octaves from four cells.
inline float Fbm(float u, float v, uint32_t seed) { return FbmOf(u, v, seed, 5, 4); }

// Cellular noise on a wrapping grid of `period` x `period` cells with one
// jittered point each: the nearest and second-nearest point distances (in
// cells) and the nearest point's cell hash.
struct Cell {
  float d1 = 1e9f, d2 = 1e9f;
  uint32_t id = 0;
  float px = 0, py = 0;  // the nearest point, in cells (may lie outside [0, period))
};

inline Cell Cellular(float u, float v, int period, uint32_t seed, float jitter = 0.85f) {
  float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
  int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  Cell out;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int ix = cx + dx, iy = cy + dy;
      uint32_t h = Hash(static_cast<uint32_t>(Wrap(ix, period)), static_cast<uint32_t>(Wrap(iy, period)), seed);
      float px = static_cast<float>(ix) + 0.5f + jitter * (Unit(h) - 0.5f);
      float py = static_cast<float>(iy) + 0.5f + jitter * (Unit(Hash(h, 17u, seed)) - 0.5f);
      float d = std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
      if (d < out.d1) {
        out.d2 = out.d1;
        out.d1 = d;
        out.id = h;
        out.px = px;
        out.py = py;
      } else if (d < out.d2) {
        out.d2 = d;
      }
    }
  return out;
}

// Shortest signed difference a - b on a circle of circumference 1.
inline float WrapDelta(float a, float b) {
  float d = a - b;
  return d - std::round(d);
}

}  // namespace slimetoy::assetgen::noise
