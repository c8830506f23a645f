// A small anti-aliased 2-D painter for the generated pictures (interface art,
// decoration sprites, option buttons): shapes are signed distance functions
// in pixels, filled with a colour function and composited "over" with
// coverage from the distance, so every edge is smooth at any size. Soft
// shadows are blurred coverage. Coordinates: x to the right, y down, pixel
// centres at +0.5, as in an image file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/gfx/Texture2D.h"

namespace slimetoy::assetgen {

using engine::Rgba;
using engine::Vec2;
using engine::Vec3;

// Signed distance in pixels: negative inside, positive outside.
using Sdf = std::function<float(Vec2)>;
// Straight (not premultiplied) colour at a point.
using Paint = std::function<Rgba(Vec2)>;

namespace sdf {

Sdf Circle(Vec2 centre, float radius);
// Ellipse of radii rx, ry (approximate distance, exact on the edge).
Sdf Ellipse(Vec2 centre, float rx, float ry);
// Rectangle of half extents `half` with corners rounded by `radius`.
Sdf RoundBox(Vec2 centre, Vec2 half, float radius);
// Segment a-b thickened to `radius`.
Sdf Capsule(Vec2 a, Vec2 b, float radius);
// n-pointed star between the radii, first point at `angle` (radians, 0 = up),
// tips and valleys rounded by `round` pixels.
Sdf Star(Vec2 centre, float outer, float inner, int points, float angle, float round);
// A heart `size` pixels across, point down.
Sdf Heart(Vec2 centre, float size);
// Triangle, rounded by `round` pixels.
Sdf Triangle(Vec2 a, Vec2 b, Vec2 c, float round);
// Regular polygon with `sides` corners on a circle of `radius`, rounded.
Sdf Polygon(Vec2 centre, float radius, int sides, float angle, float round);
// Outline of `shape`, `width` pixels wide, centred on its edge.
Sdf Ring(Sdf shape, float width);
Sdf Union(Sdf a, Sdf b);
// Union with the seam rounded over about `k` pixels, like two drops merging.
Sdf SmoothUnion(Sdf a, Sdf b, float k);
Sdf Subtract(Sdf a, Sdf minus);
Sdf Intersect(Sdf a, Sdf b);
// `shape` moved by `offset`, or rotated by `angle` radians about `centre`.
Sdf Offset(Sdf shape, Vec2 offset);
Sdf Rotate(Sdf shape, Vec2 centre, float angle);

}  // namespace sdf

namespace paint {

inline Paint Solid(Rgba c) {
  return [c](Vec2) { return c; };
}
// Top-to-bottom gradient between rows y0 and y1.
Paint Vertical(Rgba top, Rgba bottom, float y0, float y1);
// Radial gradient from `centre` (inner colour) to `radius` (outer colour).
Paint Radial(Vec2 centre, float radius, Rgba inner, Rgba outer);

// A puffy, glossy body for `shape`: the inside rises over `bevel` pixels from
// the edge, lit from the upper left with a soft highlight. `colour` is the
// body colour; `gloss` 0..1 scales the highlight.
Paint Puffy(Sdf shape, float bevel, Rgba colour, float gloss = 1.0f);
// The same lighting over a body coloured by `albedo`.
Paint Lit(Sdf shape, float bevel, Paint albedo, float gloss = 1.0f);

}  // namespace paint

class Canvas {
 public:
  Canvas(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Composites `colour` (straight alpha) over the canvas where `shape` covers.
  void Fill(const Sdf& shape, const Paint& colour, float opacity = 1.0f);
  void Fill(const Sdf& shape, Rgba colour) { Fill(shape, paint::Solid(colour)); }
  // A soft drop shadow of `shape`: its coverage blurred by `blur` pixels,
  // moved by `offset`, in `colour` (alpha = darkest opacity).
  void Shadow(const Sdf& shape, Rgba colour, float blur, Vec2 offset);
  // Composites another canvas of the same size over this one.
  void Over(const Canvas& top);
  // Draws `src` centred at `centre`, scaled and turned by `angle` radians,
  // its colour multiplied by `tint` (bilinear sampling).
  void Draw(const Canvas& src, Vec2 centre, float scale, float angle, Rgba tint = Rgba::White());
  // Every pixel's colour and alpha scaled (premultiplied space).
  void Multiply(Rgba factor);

  // Premultiplied colour of pixel (x, y), y from the top.
  Rgba At(int x, int y) const { return px_[static_cast<size_t>(x + y * width_)]; }
  void Set(int x, int y, Rgba premultiplied) { px_[static_cast<size_t>(x + y * width_)] = premultiplied; }

  // A texture of the picture (rows flipped to the texture's bottom-up order).
  // Fully transparent pixels take the colour of their nearest visible
  // neighbours, so filtering never pulls a dark fringe into the edges.
  std::shared_ptr<engine::Texture2D> ToTexture(const std::string& name, bool mipmaps = true) const;

 private:
  int width_, height_;
  std::vector<Rgba> px_;  // premultiplied, top row first
};

// Coverage of a pixel by a shape whose distance there is d (pixels).
inline float Coverage(float d) { return engine::mathf::Clamp01(0.5f - d); }

// Colour helpers.
Rgba Hex(unsigned rgb, float alpha = 1.0f);
Rgba Mix(Rgba a, Rgba b, float t);
Rgba WithAlpha(Rgba c, float a);

}  // namespace slimetoy::assetgen
