/*
 * Paints the interface's pictures (badges, buttons, tabs, a bowl, progress bars, the app icon) as
 * layers of signed distance shapes. Each drawing function makes its own Canvas, composites from
 * back to front and returns it by value, so the order of the fills inside a function decides what
 * hides what, while the functions themselves share no changing state. Small helpers supply the
 * repeated parts: disc, shadow, gloss and cross. DrawUiKit runs the drawing functions and pairs
 * each result with its texture name. DrawSpot stands apart: it computes a soft splash pixel by
 * pixel and is not in the kit.
 */
#include "tools/assetgen/UiArt.h"

#include <cmath>

#include "tools/assetgen/Noise.h"

namespace slimetoy::assetgen {

namespace {

using namespace ui;
constexpr float kPi = engine::kPi;

// A glossy highlight band over the upper part of a round shape.
void Gloss(Canvas& c, const Sdf& shape, Vec2 centre, float radius, float strength) {
  // The circle reaches from 1.3 radii above the centre to 0.2 below it, and the intersection trims
  // it to the shape. The gradient is already at zero alpha on the centre row, so the band has no
  // visible lower edge.
  auto band = sdf::Intersect(shape, sdf::Circle({centre.x - 0.1f * radius, centre.y - 0.55f * radius}, 0.75f * radius));
  c.Fill(band, paint::Vertical({1, 1, 1, strength}, {1, 1, 1, 0}, centre.y - radius, centre.y));
}

// A round badge: shadow, gradient disc, white rim.
void Badge(Canvas& c, Vec2 m, float r, Rgba top, Rgba bottom) {
  auto disc = sdf::Circle(m, r);
  c.Shadow(disc, kShadow, 0.12f * r, {0, 0.08f * r});
  c.Fill(disc, paint::Vertical(top, bottom, m.y - r, m.y + r));
  Gloss(c, disc, m, r, 0.45f);
  // The ring is centred at 0.95 r and is 0.1 r wide, so it ends flush with the disc: for r = 50 it
  // covers 45 to 50. It comes after the gloss, which would otherwise tint the rim.
  c.Fill(sdf::Ring(sdf::Circle(m, r - 0.05f * r), 0.1f * r), {1, 1, 1, 0.95f});
}

// A plain white round button with its shadow.
void WhiteDisc(Canvas& c, Vec2 m, float r) {
  auto disc = sdf::Circle(m, r);
  // Same shadow proportions as in Badge, so white and coloured buttons seem to float at the same
  // height.
  c.Shadow(disc, kShadow, 0.12f * r, {0, 0.08f * r});
  c.Fill(disc, paint::Vertical(kCream, Hex(0xF2ECFB), m.y - r, m.y + r));
}

// `arm` is the reach along each axis and `width` is the capsule radius, so a stroke is twice
// `width` thick: 4.5 gives 9 pixels.
Sdf Cross(Vec2 m, float arm, float width) {
  return sdf::Union(sdf::Capsule({m.x - arm, m.y - arm}, {m.x + arm, m.y + arm}, width),
                    sdf::Capsule({m.x - arm, m.y + arm}, {m.x + arm, m.y - arm}, width));
}

Canvas IconMask() {
  Canvas c(256, 256);
  c.Fill(sdf::Circle({128, 128}, 126), Rgba::White());
  return c;
}

Canvas IconFrame() {
  Canvas c(256, 256);
  const Vec2 m{128, 128};
  auto ring = sdf::Ring(sdf::Circle(m, 119), 10);
  c.Shadow(ring, kShadow, 4, {0, 3});
  // A faint shade just inside the frame, as if the picture sat in a dish.
  c.Fill(sdf::Ring(sdf::Circle(m, 110), 6), {0.35f, 0.25f, 0.5f, 0.12f});
  c.Fill(ring, paint::Vertical(kCream, Hex(0xEDE4FB), 0, 256));
  c.Fill(sdf::Ring(sdf::Circle(m, 124), 1.5f), WithAlpha(kLilac, 0.8f));
  return c;
}

Canvas LockBadge() {
  Canvas c(128, 128);
  // The centre sits 2 pixels above the canvas middle to leave room for the shadow, which Badge
  // moves down by 4 pixels and blurs by 6 at this radius.
  const Vec2 m{64, 62};
  Badge(c, m, 50, kLilac, kPinkDeep);
  // "Play video": a rounded triangle, nudged right so it looks centred.
  c.Fill(sdf::Triangle({m.x - 14, m.y - 20}, {m.x - 14, m.y + 20}, {m.x + 22, m.y}, 4), kCream);
  return c;
}

Canvas DeleteBadge() {
  Canvas c(96, 96);
  const Vec2 m{48, 46};
  Badge(c, m, 37, Hex(0xF9A0B8), Hex(0xEC6E92));
  c.Fill(Cross(m, 11, 4.5f), kCream);
  return c;
}

Canvas TabOn() {
  Canvas c(160, 64);
  // The corner radius equals the half height, which makes the ends full semicircles. The pill
  // covers rows 7 to 55, the same rows the gradient below spans.
  auto pill = sdf::RoundBox({80, 31}, {72, 24}, 24);
  c.Shadow(pill, kShadow, 4, {0, 3});
  c.Fill(pill, paint::Vertical(kPink, kLilacDeep, 7, 55));
  c.Fill(sdf::Intersect(pill, sdf::RoundBox({80, 20}, {64, 10}, 10)), paint::Vertical({1, 1, 1, 0.45f}, {1, 1, 1, 0}, 10, 30));
  return c;
}

Canvas TabOff() {
  Canvas c(160, 64);
  // Same box as in TabOn, so the pill keeps its place when one picture replaces the other; change
  // both together.
  auto pill = sdf::RoundBox({80, 31}, {72, 24}, 24);
  c.Fill(pill, {1, 1, 1, 0.6f});
  c.Fill(sdf::Ring(pill, 3), WithAlpha(kLilac, 0.9f));
  return c;
}

Canvas OptionButton() {
  Canvas c(192, 192);
  const Vec2 m{96, 94};
  WhiteDisc(c, m, 82);
  c.Fill(sdf::Ring(sdf::Circle(m, 81.5f), 1.5f), WithAlpha(kLilac, 0.7f));
  return c;
}

Canvas Selector() {
  Canvas c(192, 192);
  const Vec2 m{96, 94};
  // The ring covers radii 82 to 90 on the same canvas size and centre as OptionButton, whose disc
  // has radius 82. At equal scale it therefore frames the button without covering its face.
  auto ring = sdf::Ring(sdf::Circle(m, 86), 8);
  c.Shadow(ring, WithAlpha(kPinkDeep, 0.45f), 6, {0, 0});
  c.Fill(ring, [m](Vec2 p) {
    float a = std::atan2(p.y - m.y, p.x - m.x);
    // With y down the sine is +1 at the bottom (lilac) and -1 at the top (pink). Using the sine
    // rather than the angle itself avoids a colour seam on the left, where atan2 jumps from pi to
    // -pi.
    return Mix(kPinkDeep, kLilacDeep, 0.5f + 0.5f * std::sin(a));
  });
  return c;
}

Canvas Close() {
  Canvas c(96, 96);
  const Vec2 m{48, 46};
  WhiteDisc(c, m, 38);
  c.Fill(Cross(m, 12, 4), kPlum);
  return c;
}

Canvas Share() {
  Canvas c(128, 128);
  const Vec2 m{64, 62};
  Badge(c, m, 50, kMint, kSky);
  Vec2 a{m.x + 16, m.y - 18}, b{m.x - 18, m.y}, d{m.x + 16, m.y + 18};
  c.Fill(sdf::Union(sdf::Capsule(a, b, 3.5f), sdf::Capsule(b, d, 3.5f)), kCream);
  for (Vec2 p : {a, b, d}) c.Fill(sdf::Circle(p, 9), kCream);
  return c;
}

Canvas Import() {
  Canvas c(128, 128);
  const Vec2 m{64, 62};
  Badge(c, m, 50, kLilac, kPink);
  // An arrow down into a tray.
  c.Fill(sdf::Capsule({m.x, m.y - 24}, {m.x, m.y + 6}, 4.5f), kCream);
  c.Fill(sdf::Triangle({m.x - 15, m.y - 2}, {m.x + 15, m.y - 2}, {m.x, m.y + 14}, 2.5f), kCream);
  // The three strokes share their end points, so the round caps form the tray's corners.
  Sdf tray = sdf::Union(sdf::Capsule({m.x - 22, m.y + 8}, {m.x - 22, m.y + 22}, 4),
                        sdf::Union(sdf::Capsule({m.x - 22, m.y + 22}, {m.x + 22, m.y + 22}, 4),
                                   sdf::Capsule({m.x + 22, m.y + 22}, {m.x + 22, m.y + 8}, 4)));
  c.Fill(tray, kCream);
  return c;
}

Canvas Bowl() {
  Canvas c(512, 320);
  const Vec2 rim{256, 96};
  // The body's half ellipse uses this rx too, so its sides meet the rim at the rim's widest
  // points, x = 20 and 492 on row 96. The half-plane 96 - p.y is negative below that row, which
  // keeps the lower half.
  const float rx = 236, ry = 62;
  // Body: the lower half of a wide ellipse hanging from the rim.
  auto body = sdf::Union(sdf::Intersect(sdf::Ellipse({256, 96}, rx, 200), [](Vec2 p) { return 96.0f - p.y; }),
                         sdf::Ellipse(rim, rx, ry));
  c.Shadow(sdf::Ellipse({256, 300}, 170, 14), {0.3f, 0.2f, 0.45f, 0.35f}, 10, {0, 0});
  c.Fill(body, paint::Vertical(Hex(0xE6DDFB), Hex(0xB8A6EC), 96, 296));
  // Soft side light on the body.
  c.Fill(sdf::Intersect(body, sdf::Ellipse({150, 190}, 70, 80)), paint::Radial({150, 170}, 90, {1, 1, 1, 0.35f}, {1, 1, 1, 0}));
  // The opening: darker inside, lit toward the back.
  auto opening = sdf::Ellipse(rim, rx - 14, ry - 10);
  c.Fill(opening, paint::Vertical(Hex(0xA592DC), Hex(0xD8CDF7), rim.y - ry, rim.y + ry));
  c.Fill(sdf::Ring(sdf::Ellipse(rim, rx - 7, ry - 5), 12), paint::Vertical(kCream, Hex(0xE9E1FB), rim.y - ry, rim.y + ry));
  return c;
}

Canvas ProgressTrack() {
  Canvas c(256, 48);
  auto pill = sdf::RoundBox({128, 24}, {124, 20}, 20);
  c.Fill(pill, Hex(0xEDE6FA));
  // Inner shadow along the top edge.
  c.Fill(sdf::Subtract(pill, sdf::Offset(pill, {0, 4})), {0.4f, 0.3f, 0.55f, 0.18f});
  c.Fill(sdf::Ring(pill, 1.5f), WithAlpha(kLilac, 0.8f));
  return c;
}

Canvas ProgressFill() {
  Canvas c(256, 48);
  // Two pixels smaller than the track's pill on every side, so the track stays visible as a border
  // around the fill.
  auto pill = sdf::RoundBox({128, 24}, {122, 18}, 18);
  // The blend follows the position on the canvas: x = 128 is an even mix.
  c.Fill(pill, [](Vec2 p) { return Mix(kPinkDeep, kLilacDeep, p.x / 256.0f); });
  c.Fill(sdf::Intersect(pill, sdf::RoundBox({128, 15}, {112, 6}, 6)), {1, 1, 1, 0.45f});
  return c;
}

Canvas Panel() {
  Canvas c(128, 128);
  // The rounded corners take 36 of the 48 pixels of half extent, leaving a straight run of 24
  // pixels in the middle of each side. Only that part can be stretched without distorting the
  // corners.
  auto box = sdf::RoundBox({64, 62}, {48, 48}, 36);
  c.Shadow(box, kShadow, 8, {0, 5});
  c.Fill(box, kCream);
  // Half extents and radius both shrink by 0.5, which keeps the line parallel to the panel's edge
  // around the corners.
  c.Fill(sdf::Ring(sdf::RoundBox({64, 62}, {47.5f, 47.5f}, 35.5f), 1.5f), WithAlpha(kLilac, 0.6f));
  return c;
}

Canvas ColorNone() {
  Canvas c(128, 128);
  const Vec2 m{64, 62};
  WhiteDisc(c, m, 48);
  c.Fill(sdf::Ring(sdf::Circle(m, 40), 4), WithAlpha(kLilacDeep, 0.6f));
  // The slash ends lie 27 * sqrt(2), about 38.2 pixels, from the centre; with the 4-pixel caps
  // they finish level with the ring's outer edge at 42.
  c.Fill(sdf::Capsule({m.x - 27, m.y + 27}, {m.x + 27, m.y - 27}, 4), Hex(0xEE88B6));
  return c;
}

Canvas Swatch(int size) {
  Canvas c(size, size);
  const float s = static_cast<float>(size);
  const Vec2 m{s / 2, s / 2 - 0.01f * s};
  auto disc = sdf::Circle(m, 0.39f * s);
  c.Shadow(disc, kShadow, 0.05f * s, {0, 0.03f * s});
  // The body is a neutral near-white, so multiplying the picture by a colour gives that hue with
  // the shading kept.
  c.Fill(disc, paint::Puffy(disc, 0.3f * s, {0.97f, 0.97f, 0.97f, 1}, 0.9f));
  return c;
}

// One star of an unlock's burst: white (tinted when drawn), with a soft glow.
Canvas SparkleStar() {
  Canvas c(64, 64);
  const Vec2 m{32, 32};
  // Shadow serves as a glow here: white, not offset, and painted before the star so it stays
  // behind it.
  c.Shadow(sdf::Circle(m, 9), {1, 1, 1, 0.75f}, 9, {0, 0});
  c.Fill(sdf::Star(m, 29, 6, 4, 0, 1.5f), {1, 1, 1, 1});
  return c;
}

// The app icon: a glossy pastel slime dome with sparkles on a rounded tile.
Canvas AppIcon(int size) {
  Canvas c(size, size);
  // Positions and lengths below are given on a 256-pixel grid and must be multiplied by s; angles,
  // colours and opacities must not. At size 64, s is 0.25 and the tile's corner radius of 54
  // becomes 13.5.
  const float s = static_cast<float>(size) / 256.0f;
  auto tile = sdf::RoundBox({128 * s, 128 * s}, {120 * s, 120 * s}, 54 * s);
  c.Fill(tile, paint::Vertical(Hex(0xD3C2F8), Hex(0xF9BCD7), 8 * s, 248 * s));
  // p.y - 206 * s is negative above that row, so the ellipse is cut flat there and only the dome
  // from row 82 to 206 (on the 256 grid) remains.
  auto slime = sdf::Intersect(sdf::Ellipse({128 * s, 178 * s}, 100 * s, 96 * s), [s](Vec2 p) { return p.y - 206 * s; });
  c.Shadow(sdf::Ellipse({128 * s, 206 * s}, 92 * s, 12 * s), {0.35f, 0.2f, 0.45f, 0.35f}, 8 * s, {0, 5 * s});
  c.Fill(slime, paint::Puffy(slime, 60 * s, Hex(0x9FE6D0), 1.0f));
  c.Fill(sdf::Rotate(sdf::Ellipse({96 * s, 122 * s}, 26 * s, 12 * s), {96 * s, 122 * s}, -0.6f), {1, 1, 1, 0.75f});
  c.Fill(sdf::Circle({132 * s, 108 * s}, 6 * s), {1, 1, 1, 0.7f});
  c.Fill(sdf::Star({190 * s, 70 * s}, 20 * s, 5 * s, 4, 0, 1.5f * s), kCream);
  c.Fill(sdf::Star({60 * s, 64 * s}, 12 * s, 3 * s, 4, 0, 1 * s), kCream);
  return c;
}

}  // namespace

Canvas DrawSpot(int size, unsigned seed) {
  Canvas c(size, size);
  const float half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = (static_cast<float>(x) + 0.5f - half) / half, dy = (static_cast<float>(y) + 0.5f - half) / half;
      float r = std::sqrt(dx * dx + dy * dy);
      // Maps the angle to 0..1, one full period of the wrapping noise, so the rim closes without a
      // step where atan2 jumps.
      float angle = std::atan2(dy, dx) / (2 * kPi) + 0.5f;
      // A splash, not a perfect disc: the rim wanders by a few percent.
      float wobble = 1.0f + 0.07f * (noise::FbmOf(angle, 0.5f, seed, 3, 6) - 0.5f);
      // The wobble stays within 0.965 to 1.035, so t reaches 1, and alpha 0, at a radius between
      // about 0.937 and 1.005 of the half size.
      float t = engine::mathf::Clamp01(r * wobble / 0.97f);
      // Both factors vanish at t = 1, so the edge fades out with zero slope; halfway, at t = 0.5,
      // alpha is still about 0.70.
      float alpha = (1.0f - t * t) * (1.0f - t * t * t * t);
      if (r > 0.985f) alpha = 0.0f;  // clamped sampling repeats the border: keep it empty
      // Set expects premultiplied colour, so white at this alpha has the alpha in all four
      // channels.
      c.Set(x, y, {alpha, alpha, alpha, alpha});
    }
  return c;
}

std::vector<UiPicture> DrawUiKit() {
  std::vector<UiPicture> kit;
  // Adds the texture path prefix and moves the canvas into the list, which keeps the order of the
  // calls below.
  auto add = [&](const char* name, Canvas c) { kit.push_back({std::string("UIImages/UI/") + name, std::move(c)}); };
  add("IconMask", IconMask());
  add("IconFrame", IconFrame());
  add("LockBadge", LockBadge());
  add("DeleteBadge", DeleteBadge());
  add("TabOn", TabOn());
  add("TabOff", TabOff());
  add("OptionButton", OptionButton());
  add("Selector", Selector());
  add("Close", Close());
  add("Share", Share());
  add("Import", Import());
  add("Bowl", Bowl());
  add("ProgressTrack", ProgressTrack());
  add("ProgressFill", ProgressFill());
  add("Panel", Panel());
  add("ColorNone", ColorNone());
  add("Swatch", Swatch(128));
  // Drawn again at half the size rather than scaled down, so its edges are anti-aliased for its
  // own pixels.
  add("SwatchDot", Swatch(64));
  add("Sparkle", SparkleStar());
  add("AppIcon256", AppIcon(256));
  add("AppIcon64", AppIcon(64));
  return kit;
}

}  // namespace slimetoy::assetgen
