#include "tools/assetgen/CatalogueArt.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/DecoSprites.h"
#include "tools/assetgen/UiArt.h"

namespace slimetoy::assetgen {

namespace {

// Where the pieces of a decoration button sit: centre and scale (of the
// button), turn in radians.
struct Spot {
  float x, y, scale, angle;
};
constexpr Spot kLayout[] = {
    {0.5f, 0.5f, 0.38f, 0.15f},   {0.5f, 0.17f, 0.27f, -0.4f},  {0.79f, 0.34f, 0.27f, 0.9f},
    {0.79f, 0.68f, 0.27f, -0.8f}, {0.5f, 0.84f, 0.27f, 2.1f},   {0.21f, 0.68f, 0.27f, 1.4f},
    {0.21f, 0.34f, 0.27f, -1.9f},
};

// The share of its square a sprite's visible part spans (its widest extent
// from the centre, both ways).
float SpriteExtent(const std::string& sprite) {
  constexpr int n = 64;
  Canvas c = DrawDecoSprite(sprite, n);
  float r = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (c.At(x, y).a > 0.3f)
        r = std::max(r, std::max(std::fabs(static_cast<float>(x) + 0.5f - n / 2.0f),
                                 std::fabs(static_cast<float>(y) + 0.5f - n / 2.0f)));
  return std::clamp(2.0f * r / n, 0.1f, 1.0f);
}

}  // namespace

std::vector<engine::Rgba> TintPixels(const std::vector<engine::Rgba>& pixels, engine::Rgba tint) {
  float H, S, V;
  engine::RgbToHsv(tint, H, S, V);
  double r = 0, g = 0, b = 0;
  for (const engine::Rgba& p : pixels) {
    r += p.r;
    g += p.g;
    b += p.b;
  }
  const double n = static_cast<double>(std::max<size_t>(pixels.size(), 1));
  float avgHue, s0, v0;
  engine::RgbToHsv({static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n), 1}, avgHue, s0, v0);
  float d = H - avgHue;
  if (d > 1) d -= 1;
  else if (d < 0) d += 1;
  std::vector<engine::Rgba> out(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    float h, s, v;
    engine::RgbToHsv(pixels[i], h, s, v);
    h = std::fmod(d + h, 1.0f);
    s = engine::mathf::Clamp01(s + 2 * S - 1);
    v = engine::mathf::Clamp01(v + 2 * V - 1);
    out[i] = engine::HsvToRgb(h, s, v, false);
    out[i].a = 1;
  }
  return out;
}

engine::Rgba DecorationDisplayColour(engine::Rgba c) {
  const float gain = 1.0f + kDecoQuadShade;  // emission plus a face-on light of about 1
  return {std::min(1.0f, c.r * gain), std::min(1.0f, c.g * gain), std::min(1.0f, c.b * gain), c.a};
}

Canvas DrawBaseButton(const BaseLook& look, int size) {
  Canvas c(size, size);
  const float s = static_cast<float>(size) / 256.0f;
  // The texture as the slime shows it: tinted like the live slime.
  const int tw = look.texture->Width(), th = look.texture->Height();
  std::vector<engine::Rgba> px = look.texture->GetPixels();
  if (look.tinted) px = TintPixels(px, look.tint);
  auto texel = [&](float u, float v) {
    int x = std::clamp(static_cast<int>((u - std::floor(u)) * static_cast<float>(tw)), 0, tw - 1);
    int y = std::clamp(static_cast<int>((v - std::floor(v)) * static_cast<float>(th)), 0, th - 1);
    return px[static_cast<size_t>(x + y * tw)];
  };
  // A soft mound: a wide ellipse sitting on its flattened underside.
  const Vec2 centre{128 * s, 158 * s};
  auto blob = sdf::Intersect(sdf::Ellipse(centre, 112 * s, 96 * s), [s](Vec2 p) { return p.y - 190 * s; });
  c.Shadow(sdf::Ellipse({128 * s, 190 * s}, 104 * s, 14 * s), ui::kShadow, 10 * s, {0, 6 * s});
  const float metal = look.metallic;
  auto albedo = [&](Vec2 p) {
    // The dome bends the pattern a little toward its rim.
    float dx = (p.x - centre.x) / (112 * s), dy = (p.y - centre.y) / (96 * s);
    float bend = 0.12f * (dx * dx + dy * dy);
    float u = 0.22f + 0.5f * (p.x / (256 * s)) * (1 + bend), v = 0.75f - 0.5f * (p.y / (256 * s)) * (1 + bend);
    engine::Rgba t = texel(u, v) * look.color;
    // Metal shows less of its own diffuse colour and more of the light.
    t = Mix(t, t * 0.7f, metal);
    t = t + look.emission * 0.6f;
    t.a = 1;
    return t;
  };
  c.Fill(blob, paint::Lit(blob, 70 * s, albedo, 0.4f + 0.8f * look.smoothness + 0.6f * metal));
  // A wet highlight.
  c.Fill(sdf::Rotate(sdf::Ellipse({90 * s, 100 * s}, 30 * s, 12 * s), {90 * s, 100 * s}, -0.55f),
         {1, 1, 1, 0.35f + 0.45f * look.smoothness});
  c.Fill(sdf::Circle({122 * s, 86 * s}, 6 * s), {1, 1, 1, 0.3f + 0.4f * look.smoothness});
  return c;
}

Canvas DrawDecoButton(const std::vector<DecoPiece>& pieces, int size) {
  Canvas c(size, size);
  const float s = static_cast<float>(size);
  if (pieces.empty()) return c;
  const int count = 7;
  for (int i = count - 1; i >= 0; --i) {
    const Spot& spot = kLayout[i];
    const DecoPiece& piece = pieces[static_cast<size_t>(i) % pieces.size()];
    // Sprites fill different shares of their square (a sprinkle little, a
    // slice most of it): draw each so that what shows fills its spot.
    const float fill = SpriteExtent(piece.sprite);
    int px = std::max(8, static_cast<int>(std::lround(spot.scale * s / fill)));
    Canvas sprite = DrawDecoSprite(piece.sprite, px);
    engine::Rgba tint = WithAlpha(DecorationDisplayColour(piece.color), 1.0f);
    c.Draw(sprite, {spot.x * s, spot.y * s}, 1.0f, spot.angle, tint);
  }
  return c;
}

Canvas DrawNoDecoButton(int size) {
  Canvas c(size, size);
  const float s = static_cast<float>(size);
  const Vec2 m{s / 2, s / 2};
  c.Fill(sdf::Ring(sdf::Circle(m, 0.3f * s), 0.035f * s), WithAlpha(ui::kLilacDeep, 0.7f));
  c.Fill(sdf::Capsule({m.x - 0.2f * s, m.y + 0.2f * s}, {m.x + 0.2f * s, m.y - 0.2f * s}, 0.018f * s),
         WithAlpha(ui::kPinkDeep, 0.9f));
  return c;
}

}  // namespace slimetoy::assetgen
