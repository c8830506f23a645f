/*
 * Builds shadows and outlines by adding recoloured copies of a graphic's quads to its mesh. Both
 * effects turn canvas distances into pixels, collect the copies in a new vertex list through
 * PushCopy(), then append the original quads so that they are drawn on top. Quads with soft >= 0
 * are shapes that can grow and blur; the others are only shifted.
 */
#include "engine/ui/Effects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/UiMesh.h"

namespace engine::ui {
namespace {

Rgba32 EffectColor(Rgba effect, Rgba32 original, bool useGraphicAlpha, float groupAlpha) {
  // Without the graphic's own alpha the inherited alpha still applies, so the effect fades with
  // the tree.
  const float a = useGraphicAlpha ? original.a / 255.0f : groupAlpha;
  return ToVertexColor(effect, a);
}

// A copy of quad q (4 vertices at `src`) moved by `d`, grown by `grow` and
// blurred over `soft` when it is a shape.
void PushCopy(std::vector<UiVertex>& out, const UiVertex* src, Vec2 d, float grow, float soft, Rgba effect,
              bool useGraphicAlpha, float groupAlpha) {
  for (int i = 0; i < 4; ++i) {
    UiVertex v = src[i];
    v.color = EffectColor(effect, src[i].color, useGraphicAlpha, groupAlpha);
    v.pos += d;
    if (v.soft >= 0) {
      // The shape grows by `grow`; its quad by the blur as well, so the fall-off fits.
      const Vec2 dir{v.local.x < 0 ? -1.0f : 1.0f, v.local.y < 0 ? -1.0f : 1.0f};
      // With a half size of 50, grow 2 and soft 8, a corner moves from 50 to 60 while the shape's
      // half becomes 52, which leaves 8 pixels for the fall-off.
      const float extend = grow + soft;
      v.pos += dir * extend;
      v.local += dir * extend;
      v.half += Vec2{grow, grow};
      v.radius += grow;
      v.soft = std::max(v.soft, soft);
      v.border = 0;
    }
    out.push_back(v);
  }
}

float Scale(const GraphicContext& ctx) { return std::min(ctx.xf.scale.x, ctx.xf.scale.y); }

}  // namespace

Shadow::Shadow(const Shadow& o)
    : MeshEffect(),
      effectColor(o.effectColor),
      effectDistance(o.effectDistance),
      softness(o.softness),
      spread(o.spread),
      useGraphicAlpha(o.useGraphicAlpha) {
  CopySettingsFrom(o);
}

Outline::Outline(const Outline& o)
    : MeshEffect(), effectColor(o.effectColor), effectDistance(o.effectDistance), useGraphicAlpha(o.useGraphicAlpha) {
  CopySettingsFrom(o);
}

void Shadow::ModifyMesh(UiMesh& mesh, const GraphicContext& ctx) const {
  if (mesh.verts.empty()) return;
  const float k = Scale(ctx);
  const Vec2 d{effectDistance.x * ctx.xf.scale.x, effectDistance.y * ctx.xf.scale.y};
  std::vector<UiVertex> out;
  out.reserve(mesh.verts.size() * 2);
  for (size_t q = 0; q + 3 < mesh.verts.size(); q += 4)
    PushCopy(out, &mesh.verts[q], d, spread * k, softness * k, effectColor, useGraphicAlpha, ctx.alpha);
  out.insert(out.end(), mesh.verts.begin(), mesh.verts.end());
  mesh.verts.swap(out);
}

void Outline::ModifyMesh(UiMesh& mesh, const GraphicContext& ctx) const {
  if (mesh.verts.empty()) return;
  const float k = Scale(ctx);
  const float w = std::fabs(effectDistance.x) * k;
  const float h = std::fabs(effectDistance.y) * k;
  std::vector<UiVertex> out;
  out.reserve(mesh.verts.size() * 5);
  for (size_t q = 0; q + 3 < mesh.verts.size(); q += 4) {
    const UiVertex* src = &mesh.verts[q];
    if (src[0].soft >= 0) {
      // A ring just outside the shape.
      const size_t first = out.size();
      PushCopy(out, src, {0, 0}, w, src[0].soft, effectColor, useGraphicAlpha, ctx.alpha);
      // PushCopy() clears the border, so the ring width is set afterwards. The shape grew by w, so
      // keeping only its outer w pixels leaves a ring that touches the original edge.
      for (size_t i = first; i < out.size(); ++i) out[i].border = w;
    } else {
      for (Vec2 d : {Vec2{w, h}, Vec2{-w, h}, Vec2{w, -h}, Vec2{-w, -h}})
        PushCopy(out, src, d, 0, 0, effectColor, useGraphicAlpha, ctx.alpha);
    }
  }
  out.insert(out.end(), mesh.verts.begin(), mesh.verts.end());
  mesh.verts.swap(out);
}

}  // namespace engine::ui
