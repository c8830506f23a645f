#include "tools/assetgen/FingerArt.h"

#include <algorithm>
#include <cmath>

namespace slimetoy::assetgen {

using engine::Rgba;
using engine::Texture2D;
using engine::Vec2;

namespace {

// The hand is drawn with signed distance functions in pixels (negative
// inside), y up, origin at the picture's bottom-left corner.

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Smoothstep(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}
Rgba Mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

struct Capsule {
  Vec2 a, b;
  float r;
  float Distance(Vec2 p) const {
    Vec2 pa = p - a, ba = b - a;
    float h = Clamp01(Dot(pa, ba) / Dot(ba, ba));
    return Length(pa - ba * h) - r;
  }
};

// Smooth union: the shapes melt into each other over about `k` pixels.
float SmoothMin(float a, float b, float k) {
  float h = Clamp01(0.5f + 0.5f * (b - a) / k);
  return b + (a - b) * h - k * h * (1.0f - h);
}

float RoundedBox(Vec2 p, Vec2 centre, Vec2 half, float radius, float turnDegrees) {
  const float c = std::cos(turnDegrees * 3.14159265f / 180), s = std::sin(turnDegrees * 3.14159265f / 180);
  Vec2 q = p - centre;
  q = {c * q.x + s * q.y, -s * q.x + c * q.y};
  Vec2 d{std::fabs(q.x) - half.x + radius, std::fabs(q.y) - half.y + radius};
  Vec2 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
  return Length(outside) + std::min(std::max(d.x, d.y), 0.0f) - radius;
}

// The index finger, from its tip down to the knuckle.
const Capsule kIndex{{66, 204}, {86, 118}, 20};
// The other fingers curled into the palm (knuckles to the right), and the
// thumb lying in front of them.
const Capsule kCurled[] = {{{90, 112}, {136, 106}, 15}, {{92, 84}, {138, 80}, 15}, {{94, 57}, {132, 55}, 13.5f}};
const Capsule kThumb{{46, 74}, {96, 96}, 14};

float Palm(Vec2 p) { return RoundedBox(p, {100, 76}, {44, 50}, 30, -6); }

float Hand(Vec2 p) {
  float d = SmoothMin(Palm(p), kIndex.Distance(p), 10);
  for (const Capsule& c : kCurled) d = SmoothMin(d, c.Distance(p), 5);
  return SmoothMin(d, kThumb.Distance(p), 4);
}

// Along the index finger from its tip (0) to its knuckle (1), and across it (-1..1).
Vec2 IndexCoords(Vec2 p) {
  Vec2 axis = kIndex.b - kIndex.a;
  float len = Length(axis);
  Vec2 dir = axis * (1.0f / len);
  Vec2 across{-dir.y, dir.x};
  Vec2 q = p - kIndex.a;
  return {Dot(q, dir) / len, Dot(q, across) / kIndex.r};
}

// 1 on a line of `width` pixels where `d` is 0, fading out either side.
float Line(float d, float width) { return 1.0f - Smoothstep(width * 0.5f, width * 0.5f + 1.2f, std::fabs(d)); }

const Rgba kSkin{1.0f, 0.86f, 0.77f, 1};
const Rgba kSkinShade{0.95f, 0.68f, 0.68f, 1};
const Rgba kSkinLight{1.0f, 0.95f, 0.9f, 1};
const Rgba kInk{0.74f, 0.47f, 0.52f, 1};
const Rgba kNail{1.0f, 0.9f, 0.9f, 1};

Rgba HandColour(Vec2 p) {
  const float d = Hand(p);
  // Pillow shading: the rim turns away from a light at the upper left.
  const float e = 0.75f;
  Vec2 grad{Hand({p.x + e, p.y}) - Hand({p.x - e, p.y}), Hand({p.x, p.y + e}) - Hand({p.x, p.y - e})};
  float gl = Length(grad);
  if (gl > 0) grad = grad * (1.0f / gl);
  const float rim = std::pow(1.0f - Clamp01(-d / 18.0f), 1.4f);
  const Vec2 toLight{-0.6f, 0.8f};
  const float facing = Dot(grad, toLight);  // +1: the rim faces the light
  Rgba c = kSkin;
  c = Mix(c, kSkinShade, Clamp01(rim * (0.45f + 0.45f * std::max(0.0f, -facing))));
  c = Mix(c, kSkinLight, Clamp01(rim * 0.8f * std::max(0.0f, facing)));

  // Creases where one part lies over another, each hidden where a part in
  // front of it covers it: the thumb in front, then the curled fingers.
  const float inside = Smoothstep(-1.5f, -4.0f, d);
  const float thumb = kThumb.Distance(p);
  float crease = Line(thumb, 1.6f) * inside;
  for (const Capsule& k : kCurled) crease = std::max(crease, Line(k.Distance(p), 1.4f) * inside * Smoothstep(0.0f, 2.0f, thumb));
  // Knuckle lines across the index finger, slightly curved.
  Vec2 ic = IndexCoords(p);
  for (float at : {0.5f, 0.7f}) {
    float curve = at + 0.035f * ic.y * ic.y;
    crease = std::max(crease, Line((ic.x - curve) * 86.0f, 1.2f) * (1.0f - Smoothstep(0.35f, 0.6f, std::fabs(ic.y))) * 0.8f);
  }
  c = Mix(c, kInk, crease * 0.75f);
  // A blush on the fingertip.
  c = Mix(c, kSkinShade, 0.22f * (1.0f - Smoothstep(0.0f, 0.22f, std::fabs(ic.x + 0.02f))) * Clamp01(1.0f - std::fabs(ic.y)));

  // The nail near the tip, a rounded oblong along the finger, glossy.
  Vec2 nailUv{(ic.x - 0.03f) / 0.17f, ic.y / 0.56f};
  float nail = std::pow(std::pow(std::fabs(nailUv.x), 2.6f) + std::pow(std::fabs(nailUv.y), 2.6f), 1.0f / 2.6f) - 1.0f;
  if (nail < 0.15f) {
    float in = 1.0f - Smoothstep(-0.06f, 0.02f, nail);
    c = Mix(c, Mix(kNail, kSkinShade, 0.3f * Clamp01(nailUv.x)), in);
    c = Mix(c, kInk, Line(nail * 14.0f, 1.1f) * 0.55f);
    float gloss = 1.0f - Smoothstep(0.0f, 0.3f, Length({(nailUv.x + 0.35f) * 0.9f, (nailUv.y + 0.4f) * 2.2f}) - 0.2f);
    c = Mix(c, Rgba{1, 1, 1, 1}, gloss * in * 0.8f);
  }

  // Outline on the inside edge of the silhouette; edge anti-aliased.
  c = Mix(c, kInk, Line(d + 1.2f, 1.8f) * 0.9f);
  c.a = 1.0f - Smoothstep(-0.6f, 0.6f, d);
  return c;
}

template <class Shade>
std::shared_ptr<Texture2D> Draw(Shade shade) {
  auto tex = std::make_shared<Texture2D>(kFingerWidth, kFingerHeight, false);
  std::vector<engine::Rgba> pixels(static_cast<size_t>(kFingerWidth * kFingerHeight));
  for (int y = 0; y < kFingerHeight; ++y)
    for (int x = 0; x < kFingerWidth; ++x)
      pixels[static_cast<size_t>(x + y * kFingerWidth)] = shade(Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
  tex->SetPixels(pixels);
  return tex;
}

}  // namespace

Vec2 FingerTipPivot() {
  // Just below the top of the index finger's round tip.
  const Vec2 up = (kIndex.a - kIndex.b) * (1.0f / Length(kIndex.a - kIndex.b));
  const Vec2 tip = kIndex.a + up * (kIndex.r * 0.7f);
  return {tip.x / kFingerWidth, tip.y / kFingerHeight};
}

std::shared_ptr<Texture2D> FingerTexture() { return Draw(HandColour); }

std::shared_ptr<Texture2D> FingerShadowTexture() {
  return Draw([](Vec2 p) {
    float d = Hand(p);
    float a = 0.34f * (1.0f - Smoothstep(-9.0f, 9.0f, d));
    return Rgba{0.3f, 0.2f, 0.38f, a};
  });
}

}  // namespace slimetoy::assetgen
