/*
 * Collects quads in one flat vertex list. The one-colour AddQuad and AddShape both go through the
 * two-colour AddQuad, which marks its corners as plain with a negative `soft`; AddShape then goes
 * back over the four vertices just added and fills in the shape's measures.
 */
#include "engine/ui/UiMesh.h"

#include <algorithm>

namespace engine::ui {

void UiMesh::Clear() {
  verts.clear();
  texture.reset();
  atlas = nullptr;
}

void UiMesh::AddQuad(const Rect& s, const Rect& uv, Rgba32 color) { AddQuad(s, uv, color, color); }

void UiMesh::AddQuad(const Rect& s, const Rect& uv, Rgba32 bottom, Rgba32 top) {
  UiVertex v;
  v.soft = -1;
  v.pos = {s.xMin(), s.yMin()}, v.uv = {uv.xMin(), uv.yMin()}, v.color = bottom;
  verts.push_back(v);
  v.pos = {s.xMin(), s.yMax()}, v.uv = {uv.xMin(), uv.yMax()}, v.color = top;
  verts.push_back(v);
  v.pos = {s.xMax(), s.yMax()}, v.uv = {uv.xMax(), uv.yMax()}, v.color = top;
  verts.push_back(v);
  v.pos = {s.xMax(), s.yMin()}, v.uv = {uv.xMax(), uv.yMin()}, v.color = bottom;
  verts.push_back(v);
}

void UiMesh::AddShape(const Rect& s, const Rect& uv, Rgba32 bottom, Rgba32 top, float radius, float border,
                      float soft) {
  // Halves are floored at 0 because std::clamp needs its upper bound not below its lower one. A 40
  // by 20 rectangle has halves 20 and 10, so a radius of 15 becomes 10.
  const Vec2 half{std::max(0.0f, s.width * 0.5f), std::max(0.0f, s.height * 0.5f)};
  const float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  const float b = std::max(0.0f, border);
  const size_t first = verts.size();
  AddQuad(s, uv, bottom, top);
  for (size_t i = first; i < verts.size(); ++i) {
    UiVertex& v = verts[i];
    v.local = {v.pos.x - (s.x + half.x), v.pos.y - (s.y + half.y)};
    v.half = half;
    v.radius = r;
    v.soft = std::max(soft, 0.0f);
    v.border = b;
  }
}

Rgba32 ToVertexColor(Rgba c, float alpha) { return ToRgba32({c.r, c.g, c.b, c.a * alpha}); }

}  // namespace engine::ui
