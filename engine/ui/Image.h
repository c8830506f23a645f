// Image: a panel or picture. Without a sprite it is a flat colour; with one
// it shows the sprite tinted by the colour, stretched (Simple, optionally
// keeping the sprite's aspect) or 9-sliced (Sliced). cornerRadius rounds the
// corners (anti-aliased, at any scale) and borderWidth leaves only a ring;
// gradientTop, when set, colours the top edge and blends to `color` at the bottom.
#pragma once

#include <memory>
#include <optional>

#include "engine/ui/Cloneable.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {

enum class ImageType { Simple, Sliced };

class Image : public Cloneable<Image, Graphic> {
 public:
  std::shared_ptr<const Sprite> sprite;
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;      // Simple: fit the sprite inside the rectangle, centred
  float cornerRadius = 0;           // canvas units
  float borderWidth = 0;            // canvas units; 0: filled
  std::optional<Rgba> gradientTop;  // colour at the top edge

  // Shows the whole texture (null: no sprite, a flat colour).
  void SetTexture(std::shared_ptr<Texture2D> texture);
  std::shared_ptr<Texture2D> Texture() const;

  void Populate(UiMesh& mesh, const GraphicContext& ctx) const override;

  // Where a Simple image draws inside `rect` (preserveAspect applied).
  Rect DrawRect(const Rect& rect) const;
};

// RawImage: a texture shown through a uv rectangle, for pictures made at run
// time (icons, render targets); rounded like an Image if asked.
class RawImage : public Cloneable<RawImage, Graphic> {
 public:
  std::shared_ptr<Texture2D> texture;
  Rect uvRect{0, 0, 1, 1};
  float cornerRadius = 0;  // canvas units

  void Populate(UiMesh& mesh, const GraphicContext& ctx) const override;
};

}  // namespace engine::ui
