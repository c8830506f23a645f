// Pictures of the workshop's options: a base button shows a glossy blob of
// the base slime's own texture in the base's tint; a decoration button shows
// a little scatter of the decoration's sprites in their own colours. Both
// are drawn on transparent ground, to sit on the round option button.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/gfx/Texture2D.h"
#include "tools/assetgen/Raster.h"

namespace slimetoy::assetgen {

struct BaseLook {
  const engine::Texture2D* texture = nullptr;  // the slime's main texture (untinted)
  bool tinted = false;                          // apply `tint` as the slime tint does
  engine::Rgba tint;
  engine::Rgba color{1, 1, 1, 1};  // material colour
  float smoothness = 0.8f;
  float metallic = 0;
  engine::Rgba emission;  // added light (zero when the material does not glow)
};

Canvas DrawBaseButton(const BaseLook& look, int size);

struct DecoPiece {
  std::string sprite;  // decoration sprite name
  engine::Rgba color;  // material colour
};

// `pieces`: the decoration's materials, in order; drawn in turn around the picture.
Canvas DrawDecoButton(const std::vector<DecoPiece>& pieces, int size);
// The empty decoration: a clean dish with a slash.
Canvas DrawNoDecoButton(int size);

// How the decoration shader shows a material colour over its sprite: the
// colour is both the lit and the emitted part, so it brightens.
engine::Rgba DecorationDisplayColour(engine::Rgba color);

// The slime tint: every pixel's hue turned so the texture's average hue
// becomes the tint's, saturation and value shifted by 2 S - 1 and 2 V - 1.
std::vector<engine::Rgba> TintPixels(const std::vector<engine::Rgba>& pixels, engine::Rgba tint);

}  // namespace slimetoy::assetgen
