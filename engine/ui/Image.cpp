/*
 * Turns image widgets into coloured, textured quads or shapes in a UiMesh. Image::Populate works
 * out the bottom and top colours, then either cuts a bordered sprite into nine parts or draws one
 * rectangle, fitted by DrawRect when the aspect ratio is to be kept. RawImage takes the simpler
 * path: one colour, its own uv rectangle and no fitting.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Texture2D.h"
#include "engine/ui/UiMesh.h"

namespace engine::ui {

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture2D> texture, SpriteBorder border) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->border = border;
  return s;
}

Vec2 Sprite::PixelSize() const {
  if (!texture) return {0, 0};
  // uv holds fractions of the texture, so a uv width of 0.25 on a 1024-pixel texture gives 256
  // pixels.
  return {uv.width * static_cast<float>(texture->Width()), uv.height * static_cast<float>(texture->Height())};
}

void Image::SetTexture(std::shared_ptr<Texture2D> texture) {
  sprite = texture ? Sprite::FromTexture(std::move(texture)) : nullptr;
}

std::shared_ptr<Texture2D> Image::Texture() const { return sprite ? sprite->texture : nullptr; }

Rect Image::DrawRect(const Rect& rect) const {
  if (!preserveAspect || !sprite || !sprite->texture) return rect;
  const Vec2 px = sprite->PixelSize();
  if (px.x <= 0 || px.y <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
  const float aspect = px.x / px.y;
  float w = rect.width, h = rect.height;
  // Shrinks the side that is too long and centres the result: a 200 x 100 sprite in a 300 x 100
  // rectangle has aspect 2 against 3, so w becomes 200 and x moves in by 50.
  if (w / h > aspect) {
    w = h * aspect;
  } else {
    h = w / aspect;
  }
  return {rect.x + (rect.width - w) * 0.5f, rect.y + (rect.height - h) * 0.5f, w, h};
}

void Image::Populate(UiMesh& mesh, const GraphicContext& ctx) const {
  const Rgba base = DrawColor();
  const Rgba32 bottom = ToVertexColor(base, ctx.alpha);
  // gradientTop takes the place of color at the top edge, but tint still applies, so pressed and
  // disabled looks reach both ends.
  const Rgba32 top = gradientTop ? ToVertexColor(*gradientTop * tint, ctx.alpha) : bottom;
  if (bottom.a == 0 && top.a == 0) return;  // invisible, still hit by ray casts
  mesh.texture = sprite ? sprite->texture : nullptr;
  const Rect uv = sprite && sprite->texture ? sprite->uv : Rect{0, 0, 1, 1};
  const float scale = std::min(ctx.xf.scale.x, ctx.xf.scale.y);

  if (type == ImageType::Sliced && sprite && sprite->texture && !sprite->border.IsZero()) {
    // Nine quads: border strips keep their canvas size, capped at half the rectangle.
    const Rect r = ctx.rect;
    const Texture2D& t = *sprite->texture;
    const SpriteBorder& b = sprite->border;
    // Converts border sizes from texture pixels to screen pixels: at scale 2 with pixelsPerUnit 1,
    // a border of 10 covers 20.
    const float k = scale / std::max(sprite->pixelsPerUnit, 1e-6f);
    float l = b.left * k, rr = b.right * k, bo = b.bottom * k, to = b.top * k;
    // Borders that do not fit shrink by one common factor, keeping their ratio: 40 and 20 in a
    // width of 30 become 20 and 10, leaving no middle column.
    if (l + rr > r.width && l + rr > 0) {
      const float f = r.width / (l + rr);
      l *= f, rr *= f;
    }
    if (bo + to > r.height && bo + to > 0) {
      const float f = r.height / (bo + to);
      bo *= f, to *= f;
    }
    const float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bo, r.yMax() - to, r.yMax()};
    const float tw = static_cast<float>(t.Width()), th = static_cast<float>(t.Height());
    // Texture cuts use the unscaled border, so a shrunken strip still shows its whole part of the
    // sprite, only squeezed.
    const float us[4] = {uv.xMin(), uv.xMin() + b.left / tw, uv.xMax() - b.right / tw, uv.xMax()};
    const float vs[4] = {uv.yMin(), uv.yMin() + b.bottom / th, uv.yMax() - b.top / th, uv.yMax()};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        // Skips strips with no extent, such as a side without a border or a middle squeezed to
        // nothing.
        if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
        const Rect q{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
        const Rect quv{us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]};
        // Colours are blended by height within the whole rectangle, not within the quad, so the
        // gradient runs on unbroken across the three rows.
        const float fb = (q.yMin() - r.yMin()) / std::max(r.height, 1e-6f);
        const float ft = (q.yMax() - r.yMin()) / std::max(r.height, 1e-6f);
        mesh.AddQuad(q, quv, ToRgba32(Rgba::Lerp(ToRgba(bottom), ToRgba(top), fb)),
                     ToRgba32(Rgba::Lerp(ToRgba(bottom), ToRgba(top), ft)));
      }
    return;
  }

  const Rect r = DrawRect(ctx.rect);
  if (cornerRadius > 0 || borderWidth > 0) {
    mesh.AddShape(r, uv, bottom, top, cornerRadius * scale, borderWidth * scale);
  } else {
    mesh.AddQuad(r, uv, bottom, top);
  }
}

void RawImage::Populate(UiMesh& mesh, const GraphicContext& ctx) const {
  const Rgba32 c = ToVertexColor(DrawColor(), ctx.alpha);
  if (c.a == 0) return;
  mesh.texture = texture;
  const float scale = std::min(ctx.xf.scale.x, ctx.xf.scale.y);
  if (cornerRadius > 0) {
    mesh.AddShape(ctx.rect, uvRect, c, c, cornerRadius * scale);
  } else {
    mesh.AddQuad(ctx.rect, uvRect, c);
  }
}

}  // namespace engine::ui
