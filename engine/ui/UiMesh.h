// UiMesh: the quads one interface graphic draws, in screen pixels (origin
// bottom-left), with one texture. A quad is either a plain textured quad or
// a shape: a rounded rectangle (or ring) cut by a signed distance in the
// fragment shader, so corners stay smooth at every scale.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Rect.h"

namespace engine {
class Texture2D;
}

namespace engine::ui {

class GlyphAtlas;

// 44 bytes, uploaded as is.
struct UiVertex {
  Vec2 pos;          // screen pixels
  Vec2 uv;
  Rgba32 color;      // straight (not premultiplied) alpha
  Vec2 local;        // position relative to the shape's centre, pixels
  Vec2 half;         // half size of the shape, pixels
  float radius = 0;  // corner radius, pixels
  float soft = -1;   // edge blur width in pixels; negative: not a shape
  float border = 0;  // ring width in pixels; 0: filled
};

class UiMesh {
 public:
  std::vector<UiVertex> verts;           // four per quad: bottom-left, top-left, top-right, bottom-right
  std::shared_ptr<Texture2D> texture;    // null: plain colour, or glyphs of `atlas`
  const GlyphAtlas* atlas = nullptr;     // set for text: the glyph atlas is the texture

  void Clear();
  size_t QuadCount() const { return verts.size() / 4; }
  // A plain quad with texture coordinates `uv` (x, y = lower-left corner).
  void AddQuad(const Rect& screen, const Rect& uv, Rgba32 color);
  // A plain quad coloured bottom to top.
  void AddQuad(const Rect& screen, const Rect& uv, Rgba32 bottom, Rgba32 top);
  // A rounded rectangle (radius and border in pixels), anti-aliased over `soft`
  // pixels, coloured bottom to top.
  void AddShape(const Rect& screen, const Rect& uv, Rgba32 bottom, Rgba32 top, float radius, float border = 0,
                float soft = 1);
};

// Colour with the alpha multiplied by `alpha`, as 8 bits per channel.
Rgba32 ToVertexColor(Rgba c, float alpha);

}  // namespace engine::ui
