/*
 * Builds pictures by evaluating distance functions at pixel centres and compositing the resulting
 * coverage. The shape and paint builders return closures that own copies of their inputs, so they
 * nest freely and do no work until a Canvas method calls them for a pixel. Fill and Shadow turn
 * distance into coverage, while Over and Draw combine finished canvases. The canvas holds
 * premultiplied colour throughout; paints and tints are straight colour and are multiplied by
 * alpha on the way in. ToTexture comes last: it divides the alpha out again, spreads edge colours
 * and flips the rows.
 */
#include "tools/assetgen/Raster.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace slimetoy::assetgen {

namespace mathf = engine::mathf;

namespace {

float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float Length(Vec2 a) { return std::sqrt(Dot(a, a)); }

// Exact distance to a closed polygon, negative inside.
float PolygonDistance(const std::vector<Vec2>& v, Vec2 p) {
  // Squared distances are compared in the loop and one root is taken at the end. The polygon needs
  // at least one corner, because v[0] is read unconditionally.
  float d = Dot(p - v[0], p - v[0]);
  float s = 1.0f;
  // Index j trails i and starts at the last corner, so the closing edge is tested as well.
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vec2 e = v[j] - v[i];
    Vec2 w = p - v[i];
    // Clamping the projection to 0..1 keeps the nearest point on the edge itself, not on its
    // endless line. Neighbouring corners must differ, since the edge's squared length is the
    // divisor.
    Vec2 b = w - e * mathf::Clamp01(Dot(w, e) / Dot(e, e));
    d = std::min(d, Dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    // Flips the sign each time a horizontal line from p crosses an edge on one side; an odd number
    // of flips means inside, whichever way the corners wind. The pair >= and < counts a corner
    // shared by two edges once.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// Blurs a single-channel image with three box passes each way (close to a
// Gaussian of the given radius).
void Blur(std::vector<float>& img, int w, int h, float radius) {
  // A blur of 10 gives r = 6, so each box averages 13 pixels. The minimum of 1 means even a tiny
  // radius softens a little.
  int r = std::max(1, static_cast<int>(std::lround(radius / 1.7f)));
  std::vector<float> tmp(img.size());
  auto pass = [&](std::vector<float>& src, std::vector<float>& dst, bool horizontal) {
    int n = horizontal ? w : h, lines = horizontal ? h : w;
    for (int l = 0; l < lines; ++l) {
      auto at = [&](int i) -> float& {
        // Reads beyond either end repeat the border pixel, so the divisor stays 2r + 1 along the
        // whole line.
        i = std::clamp(i, 0, n - 1);
        return horizontal ? src[static_cast<size_t>(i + l * w)] : src[static_cast<size_t>(l + i * w)];
      };
      float sum = 0;
      for (int i = -r; i <= r; ++i) sum += at(i);
      for (int i = 0; i < n; ++i) {
        (horizontal ? dst[static_cast<size_t>(i + l * w)] : dst[static_cast<size_t>(l + i * w)]) =
            sum / static_cast<float>(2 * r + 1);
        // Slides the window by adding the pixel that enters and dropping the one that leaves, so
        // the cost per pixel doesn't grow with r. This needs src and dst to be different buffers.
        sum += at(i + r + 1) - at(i - r);
      }
    }
  };
  for (int k = 0; k < 3; ++k) {
    // Each round goes through tmp and back, which leaves the result in img.
    pass(img, tmp, true);
    pass(tmp, img, false);
  }
}

}  // namespace

namespace sdf {

Sdf Circle(Vec2 c, float r) {
  return [c, r](Vec2 p) { return Length(p - c) - r; };
}

// Divides the scaled radius error by its gradient to get roughly pixels. With radii 20 and 10, a
// point 30 to the right has k = 1.5 and g = 0.075, giving 0.5 * 1.5 / 0.075 = 10. At the centre
// the gradient vanishes, so the smaller radius is returned as the depth.
Sdf Ellipse(Vec2 m, float rx, float ry) {
  return [m, rx, ry](Vec2 p) {
    float x = (p.x - m.x) / rx, y = (p.y - m.y) / ry;
    float k = std::sqrt(x * x + y * y);
    float g = std::sqrt(x * x / (rx * rx) + y * y / (ry * ry));
    return g > 1e-6f ? (k - 1.0f) * k / g : -std::min(rx, ry);
  };
}

// Folds the point into one quadrant and measures from a box shrunk by the radius. For half extents
// (20, 10), radius 4 and a point 25 to the right, q is (9, -6) and the distance 9 - 4 = 5.
Sdf RoundBox(Vec2 c, Vec2 half, float radius) {
  return [c, half, radius](Vec2 p) {
    Vec2 q{std::fabs(p.x - c.x) - half.x + radius, std::fabs(p.y - c.y) - half.y + radius};
    Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
  };
}

Sdf Capsule(Vec2 a, Vec2 b, float radius) {
  return [a, b, radius](Vec2 p) {
    Vec2 pa = p - a, ba = b - a;
    // The floor on the divisor lets a and b coincide, which yields a plain circle.
    float t = mathf::Clamp01(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-6f));
    return Length(pa - ba * t) - radius;
  };
}

// Corners alternate between the two radii, so five points make ten corners 36 degrees apart. The
// radii are reduced by `round` first because subtracting it from the distance later grows the
// shape by that much, bringing the tips back to `outer`.
Sdf Star(Vec2 c, float outer, float inner, int points, float angle, float round) {
  std::vector<Vec2> v;
  for (int i = 0; i < 2 * points; ++i) {
    float a = angle + engine::kPi * static_cast<float>(i) / static_cast<float>(points);
    float r = (i % 2 == 0 ? outer : inner) - round;
    v.push_back({c.x + r * std::sin(a), c.y - r * std::cos(a)});
  }
  return [v, round](Vec2 p) { return PolygonDistance(v, p) - round; };
}

Sdf Heart(Vec2 c, float size) {
  // Unit heart: point at the origin, lobes of radius sqrt(2)/4 around
  // (+-0.25, 0.75); 1.208 wide, 1.104 tall, y up.
  const float s = size / 1.208f;
  // Mirrors x, turns y upward and shifts by half the height so that c is the middle. Above the
  // line x + y = 1 the lobe's circle is nearest; below it, the notch at (0, 1) or the diagonal
  // side is. For size 120.8 the centre maps to (0, 0.552) and comes out about 39 pixels inside.
  return [c, s](Vec2 q) {
    Vec2 p{std::fabs(q.x - c.x) / s, (c.y - q.y) / s + 0.552f};
    float d;
    if (p.y + p.x > 1.0f) {
      d = Length(p - Vec2{0.25f, 0.75f}) - std::sqrt(2.0f) / 4.0f;
    } else {
      float m = 0.5f * std::max(p.x + p.y, 0.0f);
      float a = Dot(p - Vec2{0.0f, 1.0f}, p - Vec2{0.0f, 1.0f});
      float b = Dot(p - Vec2{m, m}, p - Vec2{m, m});
      d = std::sqrt(std::min(a, b)) * (p.x - p.y < 0 ? -1.0f : 1.0f);
    }
    return d * s;
  };
}

Sdf Triangle(Vec2 a, Vec2 b, Vec2 c, float round) {
  // Shrink toward the centroid so the rounded triangle keeps its size.
  Vec2 m = (a + b + c) / 3.0f;
  auto shrink = [&](Vec2 p) {
    Vec2 d = p - m;
    float l = Length(d);
    // In an equilateral triangle, pulling the corners in by twice `round` moves the sides in by
    // `round`, which the rounding then restores. Corners closer than that collapse onto the
    // centroid instead of passing through it.
    return l > round * 2.0f ? m + d * ((l - round * 2.0f) / l) : m;
  };
  std::vector<Vec2> v{shrink(a), shrink(b), shrink(c)};
  return [v, round](Vec2 p) { return PolygonDistance(v, p) - round; };
}

Sdf Polygon(Vec2 c, float radius, int sides, float angle, float round) {
  std::vector<Vec2> v;
  for (int i = 0; i < sides; ++i) {
    float a = angle + 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(sides);
    // At angle 0 the first corner points up, so four sides give a diamond; an angle of pi/4 gives
    // an upright square.
    v.push_back({c.x + (radius - round) * std::sin(a), c.y - (radius - round) * std::cos(a)});
  }
  return [v, round](Vec2 p) { return PolygonDistance(v, p) - round; };
}

Sdf Ring(Sdf shape, float width) {
  return [shape = std::move(shape), width](Vec2 p) { return std::fabs(shape(p)) - width * 0.5f; };
}
Sdf Union(Sdf a, Sdf b) {
  return [a = std::move(a), b = std::move(b)](Vec2 p) { return std::min(a(p), b(p)); };
}
Sdf SmoothUnion(Sdf a, Sdf b, float k) {
  return [a = std::move(a), b = std::move(b), k](Vec2 p) {
    float da = a(p), db = b(p);
    // The weight h reaches 1 or 0 once the distances differ by k, leaving the nearer shape
    // untouched. Where they are equal the result drops by k / 4: with k = 8 and both at 1 it is
    // -1, so the gap fills.
    float h = mathf::Clamp01(0.5f + 0.5f * (db - da) / k);
    return db + (da - db) * h - k * h * (1.0f - h);
  };
}
Sdf Subtract(Sdf a, Sdf minus) {
  return [a = std::move(a), m = std::move(minus)](Vec2 p) { return std::max(a(p), -m(p)); };
}
Sdf Intersect(Sdf a, Sdf b) {
  return [a = std::move(a), b = std::move(b)](Vec2 p) { return std::max(a(p), b(p)); };
}
Sdf Offset(Sdf shape, Vec2 offset) {
  // Moving the shape one way means sampling it the other way; Rotate likewise turns the query
  // point backwards. With y down, a positive angle turns the picture clockwise.
  return [shape = std::move(shape), offset](Vec2 p) { return shape(p - offset); };
}
Sdf Rotate(Sdf shape, Vec2 c, float angle) {
  const float cs = std::cos(angle), sn = std::sin(angle);
  return [shape = std::move(shape), c, cs, sn](Vec2 p) {
    Vec2 d = p - c;
    return shape({c.x + d.x * cs + d.y * sn, c.y - d.x * sn + d.y * cs});
  };
}

}  // namespace sdf

namespace paint {

Paint Vertical(Rgba top, Rgba bottom, float y0, float y1) {
  return [=](Vec2 p) { return Mix(top, bottom, (p.y - y0) / std::max(y1 - y0, 1e-3f)); };
}

Paint Radial(Vec2 c, float radius, Rgba inner, Rgba outer) {
  return [=](Vec2 p) { return Mix(inner, outer, Length(p - c) / std::max(radius, 1e-3f)); };
}

Paint Lit(Sdf shape, float bevel, Paint albedo, float gloss) {
  // The profile is a quarter circle: with bevel 10, a point 5 pixels inside has height 8.66, and
  // beyond 10 pixels it stays flat at 10.
  auto height = [shape, bevel](Vec2 p) {
    float t = mathf::Clamp01(-shape(p) / bevel);
    return bevel * std::sqrt(std::max(0.0f, 1.0f - (1.0f - t) * (1.0f - t)));
  };
  return [height, albedo = std::move(albedo), gloss](Vec2 p) {
    // Slopes come from samples 1.5 pixels apart, so shading a pixel evaluates the shape four more
    // times.
    float hx = (height({p.x + 0.75f, p.y}) - height({p.x - 0.75f, p.y})) / 1.5f;
    float hy = (height({p.x, p.y + 0.75f}) - height({p.x, p.y - 0.75f})) / 1.5f;
    Vec3 n = Vec3{-hx, -hy, 1.0f}.Normalized();
    const Vec3 light = Vec3{-0.45f, -0.6f, 0.66f}.Normalized();
    const Vec3 half = (light + Vec3{0, 0, 1}).Normalized();
    float diffuse = std::max(0.0f, Vec3::Dot(n, light));
    float spec = std::pow(std::max(0.0f, Vec3::Dot(n, half)), 36.0f) * gloss;
    // Shade runs from 0.56 to 1.06; the flat middle, facing the viewer, gets about 0.89.
    float shade = 0.56f + 0.5f * diffuse;
    Rgba colour = albedo(p);
    return Rgba{std::min(colour.r * shade + spec * 0.85f, 1.0f), std::min(colour.g * shade + spec * 0.85f, 1.0f),
                std::min(colour.b * shade + spec * 0.85f, 1.0f), colour.a};
  };
}

Paint Puffy(Sdf shape, float bevel, Rgba colour, float gloss) {
  return Lit(std::move(shape), bevel, Solid(colour), gloss);
}

}  // namespace paint

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), px_(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

void Canvas::Fill(const Sdf& shape, const Paint& colour, float opacity) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      float cov = Coverage(shape(p)) * opacity;
      // Skipping uncovered pixels avoids running the paint, which is costly for Lit.
      if (cov <= 0.0f) continue;
      Rgba c = colour(p);
      float a = mathf::Clamp01(c.a) * cov;
      Rgba& d = px_[static_cast<size_t>(x + y * width_)];
      // The straight colour is multiplied by its combined alpha here: opaque red at half coverage
      // on a transparent pixel stores (0.5, 0, 0, 0.5).
      d = {c.r * a + d.r * (1 - a), c.g * a + d.g * (1 - a), c.b * a + d.b * (1 - a), a + d.a * (1 - a)};
    }
}

// Composites over what is already there, so a shape's shadow has to be drawn before its body.
void Canvas::Shadow(const Sdf& shape, Rgba colour, float blur, Vec2 offset) {
  std::vector<float> mask(px_.size());
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      mask[static_cast<size_t>(x + y * width_)] =
          Coverage(shape({static_cast<float>(x) + 0.5f - offset.x, static_cast<float>(y) + 0.5f - offset.y}));
  if (blur > 0.0f) Blur(mask, width_, height_, blur);
  for (size_t i = 0; i < px_.size(); ++i) {
    float a = mathf::Clamp01(colour.a * mask[i]);
    Rgba& d = px_[i];
    d = {colour.r * a + d.r * (1 - a), colour.g * a + d.g * (1 - a), colour.b * a + d.b * (1 - a), a + d.a * (1 - a)};
  }
}

void Canvas::Over(const Canvas& top) {
  for (size_t i = 0; i < px_.size(); ++i) {
    const Rgba& s = top.px_[i];
    Rgba& d = px_[i];
    // The source is already premultiplied, so it is added unscaled. Both canvases must have the
    // same size because one index serves both.
    d = {s.r + d.r * (1 - s.a), s.g + d.g * (1 - s.a), s.b + d.b * (1 - s.a), s.a + d.a * (1 - s.a)};
  }
}

void Canvas::Draw(const Canvas& src, Vec2 centre, float scale, float angle, Rgba tint) {
  const float cs = std::cos(angle), sn = std::sin(angle);
  // Half the scaled diagonal bounds the source at any angle: 30 x 40 at scale 2 gives 50.
  const float half = 0.5f * scale * std::sqrt(static_cast<float>(src.width_ * src.width_ + src.height_ * src.height_));
  auto sample = [&](float x, float y) {
    // Bilinear in premultiplied space; outside the source is transparent.
    x -= 0.5f;
    y -= 0.5f;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto at = [&](int ix, int iy) {
      if (ix < 0 || iy < 0 || ix >= src.width_ || iy >= src.height_) return Rgba::Clear();
      return src.At(ix, iy);
    };
    Rgba top = Mix(at(x0, y0), at(x0 + 1, y0), fx), bottom = Mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx);
    return Mix(top, bottom, fy);
  };
  // The extra pixels on each side make up for the truncating casts and the bilinear footprint.
  int xa = std::max(0, static_cast<int>(centre.x - half) - 1), xb = std::min(width_, static_cast<int>(centre.x + half) + 2);
  int ya = std::max(0, static_cast<int>(centre.y - half) - 1), yb = std::min(height_, static_cast<int>(centre.y + half) + 2);
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) {
      float dx = static_cast<float>(x) + 0.5f - centre.x, dy = static_cast<float>(y) + 0.5f - centre.y;
      // Walks the destination and maps each pixel back into the source, so enlarging or turning
      // leaves no holes. The scale is a divisor and can't be zero.
      float sx = (dx * cs + dy * sn) / scale + 0.5f * static_cast<float>(src.width_);
      float sy = (-dx * sn + dy * cs) / scale + 0.5f * static_cast<float>(src.height_);
      Rgba s = sample(sx, sy);
      // Colour takes the tint's alpha as well, which keeps the sample premultiplied.
      s = {s.r * tint.r * tint.a, s.g * tint.g * tint.a, s.b * tint.b * tint.a, s.a * tint.a};
      if (s.a <= 0.0f) continue;
      Rgba& d = px_[static_cast<size_t>(x + y * width_)];
      d = {s.r + d.r * (1 - s.a), s.g + d.g * (1 - s.a), s.b + d.b * (1 - s.a), s.a + d.a * (1 - s.a)};
    }
}

void Canvas::Multiply(Rgba f) {
  for (Rgba& d : px_) d = {d.r * f.r * f.a, d.g * f.g * f.a, d.b * f.b * f.a, d.a * f.a};
}

std::shared_ptr<engine::Texture2D> Canvas::ToTexture(const std::string& name, bool mipmaps) const {
  const size_t n = px_.size();
  std::vector<Rgba> straight(n);
  std::vector<char> known(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const Rgba& p = px_[i];
    // Alpha under half an 8-bit step counts as invisible, since dividing by it would magnify noise
    // in the colour.
    if (p.a > 0.5f / 255.0f) {
      straight[i] = {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
      known[i] = 1;
    }
  }
  // Bleed visible colours into the transparent surroundings, a few pixels at a time.
  for (int pass = 0; pass < 16; ++pass) {
    // New pixels are marked in a copy, so each pass grows the known area by exactly one ring
    // whatever the scan order. Sixteen passes reach sixteen pixels.
    std::vector<char> next = known;
    bool changed = false;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        size_t i = static_cast<size_t>(x + y * width_);
        if (known[i]) continue;
        Rgba sum;
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
            size_t j = static_cast<size_t>(nx + ny * width_);
            if (!known[j]) continue;
            sum = sum + straight[j];
            ++count;
          }
        if (count) {
          straight[i] = {sum.r / static_cast<float>(count), sum.g / static_cast<float>(count),
                         sum.b / static_cast<float>(count), 0.0f};
          next[i] = 1;
          changed = true;
        }
      }
    known.swap(next);
    if (!changed) break;
  }
  auto tex = std::make_shared<engine::Texture2D>(width_, height_, mipmaps);
  std::vector<Rgba> rows(n);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      Rgba c = straight[static_cast<size_t>(x + y * width_)];
      if (!known[static_cast<size_t>(x + y * width_)]) c = {1, 1, 1, 0};
      // The bleed changes colour only; the original alpha is put back before the row is flipped.
      c.a = px_[static_cast<size_t>(x + y * width_)].a;
      rows[static_cast<size_t>(x + (height_ - 1 - y) * width_)] = c;
    }
  tex->SetPixels(rows);
  tex->name = name;
  tex->Apply();
  return tex;
}

Rgba Hex(unsigned rgb, float alpha) {
  // For example, 0xFF8000 becomes (1, 0.502, 0).
  return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
          static_cast<float>(rgb & 0xff) / 255.0f, alpha};
}

Rgba Mix(Rgba a, Rgba b, float t) { return Rgba::Lerp(a, b, t); }

Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace slimetoy::assetgen
