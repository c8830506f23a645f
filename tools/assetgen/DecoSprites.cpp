/*
 * Paints each decoration picture by stacking filled distance shapes on one square canvas, and
 * separately builds a domed grid mesh. DrawDecoSprite picks the painter by name; painters keep no
 * state and draw on the canvas they are handed, with lengths as fractions of its side in pixels.
 * Call order is paint order: a shadow, where there is one, comes first, then the body, then
 * details and highlights, so moving a Fill changes what is hidden. y grows downward, so
 * subtracting from m.y moves up.
 */
#include "tools/assetgen/DecoSprites.h"

#include <cmath>
#include <stdexcept>

#include "tools/assetgen/GenUtil.h"
#include "tools/assetgen/Noise.h"

namespace slimetoy::assetgen {

namespace {

constexpr float kPi = engine::kPi;

// A citrus slice: rind, pith, segments of flesh between pale membranes.
void Citrus(Canvas& c, float s, Rgba rind, Rgba flesh, Rgba fleshCentre, int segments) {
  // Each disc is smaller than the one below and leaves a ring of it showing. For s = 100 the rind
  // ends at 42 pixels, the pith at 38.5 and the flesh at 35.
  const Vec2 m{s / 2, s / 2};
  c.Shadow(sdf::Circle(m, 0.42f * s), {0.2f, 0.1f, 0.1f, 0.25f}, 0.03f * s, {0.01f * s, 0.02f * s});
  c.Fill(sdf::Circle(m, 0.42f * s), paint::Puffy(sdf::Circle(m, 0.42f * s), 0.05f * s, rind, 0.6f));
  c.Fill(sdf::Circle(m, 0.385f * s), Hex(0xFFFBF2));
  const float inner = 0.35f * s;
  auto fleshAt = [=](Vec2 p) {
    Vec2 d = p - m;
    float r = std::sqrt(d.x * d.x + d.y * d.y) / inner;
    // Adding pi turns atan2's -pi..pi into 0..2 pi, so f runs from 0 at one membrane to 1 at the
    // next. segmentShape must split the angle the same way, or the lighter middles drift off the
    // segments.
    float a = std::atan2(d.y, d.x) + kPi;
    float seg = a / (2 * kPi) * static_cast<float>(segments);
    float f = seg - std::floor(seg);
    // Juice cells: a little radial grain.
    float grain = noise::PeriodicNoise(a / (2 * kPi), r, 48, 5u);
    Rgba col = Mix(fleshCentre, flesh, r);
    col = col * (0.93f + 0.12f * grain);
    // Each segment is lighter in its middle.
    col = Mix(col, Rgba::White(), 0.08f * std::sin(kPi * f));
    col.a = 1;
    return col;
  };
  auto segmentShape = [=](Vec2 p) {
    Vec2 d = p - m;
    float r = std::sqrt(d.x * d.x + d.y * d.y);
    float a = std::atan2(d.y, d.x) + kPi;
    float seg = a / (2 * kPi) * static_cast<float>(segments);
    float f = seg - std::floor(seg);
    // Distance to the nearest membrane along the arc, and to the rim.
    float membrane = std::min(f, 1.0f - f) * 2 * kPi / static_cast<float>(segments) * r - 0.02f * s;
    float rim = inner - r;
    // Keeps flesh off the very centre. With s = 100, 10 segments, r = 25 and f = 0.5, membrane is
    // 0.5 * 0.628 * 25 - 2 = 5.85, rim is 10 and core 19, so the result is -5.85: inside, with a
    // membrane as the nearest edge.
    float core = r - 0.06f * s;
    return -std::min(std::min(membrane, rim), core);
  };
  c.Fill(segmentShape, fleshAt);
  // Wet highlight.
  c.Fill(sdf::Rotate(sdf::RoundBox({m.x - 0.12f * s, m.y - 0.2f * s}, {0.13f * s, 0.035f * s}, 0.035f * s),
                     {m.x - 0.12f * s, m.y - 0.2f * s}, -0.5f),
         {1, 1, 1, 0.55f});
}

// Paints a kiwi slice from skin to flesh to pale core, then lays the seeds in the flesh around
// that core.
void Kiwi(Canvas& c, float s) {
  const Vec2 m{s / 2, s / 2};
  c.Shadow(sdf::Circle(m, 0.42f * s), {0.15f, 0.12f, 0.05f, 0.25f}, 0.03f * s, {0.01f * s, 0.02f * s});
  c.Fill(sdf::Circle(m, 0.42f * s), Hex(0x8E6C3E));
  auto flesh = [=](Vec2 p) {
    Vec2 d = p - m;
    float r = std::sqrt(d.x * d.x + d.y * d.y) / (0.4f * s);
    float a = std::atan2(d.y, d.x);
    // The angle enters as a fraction of a turn and r is scaled down to 0.3, so the noise changes
    // fast around the slice and slowly outward, which draws radial streaks.
    float streak = noise::PeriodicNoise(a / (2 * kPi) + 0.5f, r * 0.3f, 64, 9u);
    Rgba col = Mix(Hex(0xD4EE9A), Hex(0x79C043), std::pow(r, 0.8f));
    col = col * (0.92f + 0.14f * streak);
    col.a = 1;
    return col;
  };
  c.Fill(sdf::Circle(m, 0.4f * s), flesh);
  c.Fill(sdf::Circle(m, 0.1f * s), paint::Radial(m, 0.1f * s, Hex(0xFBFBE8), Hex(0xE8F0C4)));
  for (int i = 0; i < 18; ++i) {
    // Seeds are 20 degrees apart, pushed on by 0, 0.07 or 0.14 radians in turn, and alternate
    // between two radii: 16 and 18.5 pixels for s = 100, clear of the 10 pixel core.
    float a = 2 * kPi * static_cast<float>(i) / 18.0f + 0.07f * static_cast<float>(i % 3);
    float r = (0.16f + 0.025f * static_cast<float>(i % 2)) * s;
    Vec2 p{m.x + r * std::cos(a), m.y + r * std::sin(a)};
    Vec2 q{m.x + (r + 0.035f * s) * std::cos(a), m.y + (r + 0.035f * s) * std::sin(a)};
    c.Fill(sdf::Capsule(p, q, 0.012f * s), Hex(0x1E1A14));
  }
  c.Fill(sdf::Rotate(sdf::RoundBox({m.x - 0.12f * s, m.y - 0.2f * s}, {0.12f * s, 0.03f * s}, 0.03f * s),
                     {m.x - 0.12f * s, m.y - 0.2f * s}, -0.5f),
         {1, 1, 1, 0.5f});
}

void Strawberry(Canvas& c, float s) {
  const Vec2 m{s / 2, s / 2 + 0.04f * s};
  // A berry cut lengthwise: round shoulders, a blunt point, the green cap on top.
  Sdf body = sdf::SmoothUnion(sdf::Ellipse({m.x, m.y - 0.06f * s}, 0.33f * s, 0.27f * s),
                              sdf::Triangle({m.x - 0.3f * s, m.y - 0.02f * s}, {m.x + 0.3f * s, m.y - 0.02f * s},
                                            {m.x, m.y + 0.36f * s}, 0.07f * s),
                              0.06f * s);
  c.Shadow(body, {0.3f, 0.05f, 0.1f, 0.25f}, 0.03f * s, {0.01f * s, 0.02f * s});
  c.Fill(body, paint::Puffy(body, 0.05f * s, Hex(0xE8384F), 0.5f));
  // Pale flesh inside the red rim, lighter toward the core, with streaks from the core outward.
  Sdf flesh = [body, s](Vec2 p) { return body(p) + 0.05f * s; };
  c.Fill(flesh, [m, s](Vec2 p) {
    Vec2 d{p.x - m.x, p.y - (m.y - 0.02f * s)};
    float r = std::sqrt(d.x * d.x + d.y * d.y) / (0.3f * s);
    float a = std::atan2(d.y, d.x);
    // Nine whole waves fit in a turn, so the streaks meet without a seam where atan2 jumps. They
    // scale r by 0.8 to 1.1, hence the clamp below.
    float streak = 0.5f + 0.5f * std::cos(a * 9.0f);
    Rgba col = Mix(Hex(0xFFF1F1), Hex(0xFF7F93), engine::mathf::Clamp01(r * (0.8f + 0.3f * streak)));
    col.a = 1;
    return col;
  });
  c.Fill(sdf::Capsule({m.x, m.y - 0.2f * s}, {m.x, m.y + 0.16f * s}, 0.025f * s), {1, 0.97f, 0.97f, 0.9f});
  // Seeds just inside the rim, found by walking out from the core.
  const Vec2 core{m.x, m.y - 0.02f * s};
  for (int i = 0; i < 14; ++i) {
    float a = kPi * (0.62f + 1.76f * static_cast<float>(i) / 13.0f);  // all round but the cap
    Vec2 dir{std::sin(a), -std::cos(a)};
    // Walks out in half-pixel steps until the outline is 0.075 s away, which is 0.025 s inside the
    // edge of the flesh. The 0.5 s bound ends the walk even if that depth is never met.
    float r = 0.0f;
    while (r < 0.5f * s && body({core.x + dir.x * r, core.y + dir.y * r}) < -0.075f * s) r += 0.5f;
    c.Fill(sdf::Ellipse({core.x + dir.x * r, core.y + dir.y * r}, 0.014f * s, 0.02f * s), Hex(0xF6D35E));
  }
  // The cap: three leaves and a stem.
  for (int i = -1; i <= 1; ++i) {
    Vec2 tip{m.x + 0.16f * s * static_cast<float>(i), m.y - 0.36f * s + 0.04f * s * std::fabs(static_cast<float>(i))};
    Sdf leaf = sdf::Capsule({m.x, m.y - 0.3f * s}, tip, 0.045f * s);
    c.Fill(leaf, paint::Puffy(leaf, 0.03f * s, Hex(0x5FBF54), 0.4f));
  }
  c.Fill(sdf::Rotate(sdf::RoundBox({m.x - 0.14f * s, m.y - 0.14f * s}, {0.08f * s, 0.022f * s}, 0.022f * s),
                     {m.x - 0.14f * s, m.y - 0.14f * s}, -0.6f),
         {1, 1, 1, 0.55f});
}

// A torn scrap of gold leaf: an uneven polygon with crinkled facets.
void LeafFlake(Canvas& c, float s) {
  const Vec2 m{s / 2, s / 2};
  std::vector<Vec2> pts;
  const int n = 7;
  for (int i = 0; i < n; ++i) {
    // The points are 0.898 radians apart before the nudge, and two nudges differ by at most 0.6,
    // so the angles keep rising and the triangles of the fan cannot cross. For i = 1 the angle is
    // 0.898 + 0.224 = 1.12.
    float a = 2 * kPi * static_cast<float>(i) / n + 0.3f * std::sin(static_cast<float>(i) * 2.3f);
    float r = (0.1f + 0.05f * std::fabs(std::sin(static_cast<float>(i) * 1.7f + 0.4f))) * s;
    pts.push_back({m.x + r * std::cos(a), m.y + r * std::sin(a)});
  }
  // A fan around the centre; the wrap (i + 1) % n below joins the last point to the first.
  Sdf shape = sdf::Triangle(m, pts[0], pts[1], 0.0f);
  for (int i = 1; i < n; ++i) shape = sdf::Union(shape, sdf::Triangle(m, pts[static_cast<size_t>(i)], pts[static_cast<size_t>((i + 1) % n)], 0.0f));
  c.Shadow(shape, {0.3f, 0.2f, 0.1f, 0.2f}, 0.02f * s, {0.005f * s, 0.012f * s});
  c.Fill(shape, [m](Vec2 p) {
    // Crinkles: light and shade by the angle around the centre.
    float a = std::atan2(p.y - m.y, p.x - m.x);
    float l = 0.78f + 0.22f * std::sin(a * 5.0f + 1.0f) * std::cos(a * 3.0f);
    return Rgba{l, l, l * 0.97f, 1};
  });
}

// Paints a hexagon in six flat greys, scaled by k about the canvas centre.
void Flake(Canvas& c, float size, float k) {
  const Vec2 m{size / 2, size / 2};
  const float s = size * k;
  const float r = 0.15f * s;
  auto hex = sdf::Polygon(m, r, 6, 0.3f, 0.01f * s);
  static const float facet[6] = {1.0f, 0.8f, 0.93f, 0.7f, 0.88f, 0.76f};
  c.Fill(hex, [=](Vec2 p) {
    float a = std::atan2(p.y - m.y, p.x - m.x) + kPi - 0.3f;
    // a can be as low as -0.3, so 6 is added before the remainder to keep the index in 0..5. At a
    // = -0.3 the sum is 5.71, giving facet 5; straight right of the centre it is 8.71, giving
    // facet 2.
    int i = static_cast<int>(std::floor(a / (2 * kPi) * 6.0f + 6.0f)) % 6;
    float l = facet[i];
    return Rgba{l, l, l, 1};
  });
  // A four-pointed glint over the flake.
  c.Fill(sdf::Ring(hex, 0.012f * s), {1, 1, 1, 0.8f});
  c.Fill(sdf::Star({m.x - 0.04f * s, m.y - 0.04f * s}, 0.16f * s, 0.022f * s, 4, 0.0f, 0.004f * s), {1, 1, 1, 1});
}

// Paints a pearl scaled by k about the canvas centre. The bevel equals the radius, so the shading
// reaches the middle and the disc reads as a ball.
void Pearl(Canvas& c, float size, float k) {
  const Vec2 m{size / 2, size / 2};
  const float s = size * k;
  const float r = 0.18f * s;
  auto ball = sdf::Circle(m, r);
  c.Shadow(ball, {0.2f, 0.2f, 0.3f, 0.25f}, 0.03f * s, {0.01f * s, 0.025f * s});
  c.Fill(ball, paint::Puffy(ball, r, {0.95f, 0.94f, 0.96f, 1}, 1.2f));
  // Nacre: a faint pink and blue sheen around the rim.
  c.Fill(sdf::Ring(sdf::Circle(m, r * 0.82f), r * 0.3f), [=](Vec2 p) {
    float a = std::atan2(p.y - m.y, p.x - m.x);
    return Rgba{0.95f + 0.05f * std::cos(a), 0.9f, 0.95f + 0.05f * std::sin(a), 0.25f};
  });
  c.Fill(sdf::Circle({m.x - 0.35f * r, m.y - 0.4f * r}, 0.18f * r), {1, 1, 1, 0.9f});
}

}  // namespace

// Built on the first call and kept, so the reference stays valid. DrawDecoSprite does not read the
// flag: a new sprite needs an entry here and a branch there, with colours that agree with it.
const std::vector<DecoSprite>& DecoSprites() {
  static const std::vector<DecoSprite> all = {
      {"StarGloss", true},   {"HeartGloss", true},  {"Bead", true},        {"Pearl", true},
      {"Sprinkle", true},    {"GlitterFlake", true}, {"Flower", true},     {"Moon", true},
      {"Confetti", true},    {"LeafFlake", true},    {"OrangeSlice", false}, {"LemonSlice", false}, {"KiwiSlice", false},
      {"StrawberrySlice", false},
  };
  return all;
}

Canvas DrawDecoSprite(const std::string& name, int size) {
  Canvas c(size, size);
  const float s = static_cast<float>(size);
  const Vec2 m{s / 2, s / 2};
  const Rgba white{0.96f, 0.96f, 0.96f, 1};
  // Shadow and body come from the same shape, and the shadow must go first or it would darken the
  // body.
  auto puffy = [&](const Sdf& shape, float bevel, float gloss) {
    c.Shadow(shape, {0.15f, 0.1f, 0.2f, 0.22f}, 0.025f * s, {0.008f * s, 0.018f * s});
    c.Fill(shape, paint::Puffy(shape, bevel, white, gloss));
  };
  // Sizes are fractions of the quad, so that on the one decoration template a
  // sprinkle reads small beside a fruit slice. The star keeps the size the
  // first star decorations had.
  const float k = 1.0f;
  if (name == "StarGloss") {
    const float ks = 0.73f;
    puffy(sdf::Star(m, 0.25f * ks * s, 0.115f * ks * s, 5, 0.0f, 0.025f * ks * s), 0.11f * ks * s, 1.0f);
  } else if (name == "HeartGloss") {
    puffy(sdf::Heart({m.x, m.y + 0.01f * k * s}, 0.46f * k * s), 0.13f * k * s, 1.0f);
  } else if (name == "Bead") {
    puffy(sdf::Circle(m, 0.16f * k * s), 0.16f * k * s, 1.1f);
  } else if (name == "Pearl") {
    Pearl(c, s, k);
  } else if (name == "Sprinkle") {
    puffy(sdf::Capsule({m.x - 0.17f * s, m.y}, {m.x + 0.17f * s, m.y}, 0.05f * s), 0.05f * s, 0.8f);
  } else if (name == "GlitterFlake") {
    Flake(c, s, k);
  } else if (name == "Flower") {
    const float ps = k * s;
    Sdf petals = sdf::Circle({m.x, m.y - 0.15f * ps}, 0.12f * ps);
    for (int i = 1; i < 5; ++i)
      petals = sdf::Union(petals, sdf::Rotate(sdf::Circle({m.x, m.y - 0.15f * ps}, 0.12f * ps), m,
                                              2 * kPi * static_cast<float>(i) / 5.0f));
    puffy(petals, 0.07f * ps, 0.7f);
    // The petals leave a gap reaching about 0.04 ps from the middle, where neighbouring circles
    // meet; this disc of radius 0.075 ps covers it.
    auto centre = sdf::Circle(m, 0.075f * ps);
    c.Fill(centre, paint::Puffy(centre, 0.06f * ps, Hex(0xFFE7A0), 0.6f));
  } else if (name == "Moon") {
    const float ps = k * s;
    // The bite is shifted about 0.139 ps up and to the right. As 0.139 + 0.2 exceeds 0.24, it
    // breaks through the edge and leaves a crescent, 0.179 ps at its thickest.
    puffy(sdf::Subtract(sdf::Circle(m, 0.24f * ps), sdf::Circle({m.x + 0.12f * ps, m.y - 0.07f * ps}, 0.2f * ps)),
          0.08f * ps, 0.9f);
  } else if (name == "Confetti") {
    // Paper confetti: a flat rounded square.
    puffy(sdf::RoundBox(m, {0.075f * s, 0.075f * s}, 0.022f * s), 0.025f * s, 0.5f);
  } else if (name == "LeafFlake") {
    LeafFlake(c, s);
  } else if (name == "OrangeSlice") {
    Citrus(c, s, Hex(0xF58A22), Hex(0xFF9830), Hex(0xFFC173), 10);
  } else if (name == "LemonSlice") {
    Citrus(c, s, Hex(0xE9D02E), Hex(0xFFDD3C), Hex(0xFFF19A), 9);
  } else if (name == "KiwiSlice") {
    Kiwi(c, s);
  } else if (name == "StrawberrySlice") {
    Strawberry(c, s);
  } else {
    throw std::invalid_argument("unknown decoration sprite " + name);
  }
  return c;
}

// Lays out (cells + 1) squared vertices row by row. `cells` must be at least 1, since u and v
// divide by it.
std::shared_ptr<engine::Mesh> DecoQuadMesh(float side, int cells, float shade) {
  std::vector<Vec3> verts;
  std::vector<Vec2> uvs;
  std::vector<Rgba> colors;
  std::vector<int> tris;
  const float bulge = 0.05f * side;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      float u = static_cast<float>(i) / static_cast<float>(cells), v = static_cast<float>(j) / static_cast<float>(cells);
      float x = (u - 0.5f) * side, y = (v - 0.5f) * side;
      // k is 1 at the centre and 0 along all four edges, so the border stays flat at z = 0. At u =
      // 0.25, v = 0.5 it is 0.75.
      float k = (1.0f - (2 * u - 1) * (2 * u - 1)) * (1.0f - (2 * v - 1) * (2 * v - 1));
      verts.push_back({x, y, -bulge * k});
      uvs.push_back({u, v});
      colors.push_back({shade, shade, shade, 1.0f});
    }
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      // A row holds cells + 1 vertices, so adding that steps one row up. With cells = 2, the first
      // square has a = 0, b = 1, c = 3, d = 4. Both triangles wind the same way, so their normals
      // agree.
      int a = i + j * (cells + 1), b = a + 1, c = a + cells + 1, d = c + 1;
      tris.insert(tris.end(), {a, c, d, d, b, a});
    }
  return BuildMesh("ChildQuad", verts, uvs, colors, tris);
}

}  // namespace slimetoy::assetgen
