// Decoration sprites: the pictures the decoration quad shows (stars, hearts,
// beads, pearls, sprinkles, glitter flakes, fruit slices, flowers, moons,
// confetti), drawn on a transparent square. Sprites meant to take their
// material's colour are white with baked shading; fruit slices carry their
// own colours. Each is drawn to scale within the quad, so a sprinkle looks
// small and a fruit slice large on the same decoration template.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture2D.h"
#include "tools/assetgen/Raster.h"

namespace slimetoy::assetgen {

struct DecoSprite {
  std::string name;  // texture name under UIImages/Childs/
  bool tinted;       // white, coloured by the material
};

// Every sprite, in a fixed order.
const std::vector<DecoSprite>& DecoSprites();
// The sprite drawn on a size x size canvas.
Canvas DrawDecoSprite(const std::string& name, int size);

// Vertex colour of the decoration quad: the share of the decoration shader's
// lighting that reaches the sprite. The material colour is also added as
// emission, so a colour shows at about (1 + shade) times its value.
constexpr float kDecoQuadShade = 0.15f;

// The decoration template's mesh: a square of side `side` in the x-y plane,
// bulging a little toward the viewer (-z), texture coordinates 0..1, vertex
// colours `shade` (the part of the decoration shader's light that reaches
// the sprite; its emission carries the rest of the colour).
std::shared_ptr<engine::Mesh> DecoQuadMesh(float side, int cells, float shade);

}  // namespace slimetoy::assetgen
