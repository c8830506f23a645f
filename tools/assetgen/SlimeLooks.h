// The looks of the shipped slimes: seamless, seeded texture patterns
// (marble, swirl, glitter, galaxy, jelly, brushed and polished metal, holographic,
// stripes, cloud, butter, beads, scales, tie-dye, crystal facets, fizz,
// lava, confetti, speckles, snow), each written as an albedo map, a
// tangent-space normal map of its relief and, for shiny looks, a metallic
// map (metallic in red, smoothness in alpha). A look is a recipe: pattern,
// seed, size and palette; the same recipe gives the same pixels every run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/gfx/Texture2D.h"

namespace slimetoy::assetgen {

enum class Pattern {
  Marble,    // palette: base, second base, vein; a: vein sharpness, b: sparkles per 100 cells
  Swirl,     // palette: the band colours; a: band count across, b: warp strength
  Glitter,   // palette: base, flake tint; a: flake cells across, b: flake coverage 0..1
  Galaxy,    // palette: deep, mid, bright nebula, star tint; a: star cells across
  Jelly,     // palette: base, caustic, bubble; a: bubble cells across
  Metal,     // palette: base, streak; a: streak contrast
  Mirror,    // palette: the reflected bands, first = last; a: bands up the tile
  Holo,      // palette: tint; a: rainbow bands across, b: pastel saturation
  Stripes,   // palette: the stripe colours in order; a: stripe pairs across, b: edge softness
  Cloud,     // palette: sky, cloud, shadow; a: puffiness
  Butter,    // palette: base, fold shadow, sheen
  Beads,     // palette: glue, then bead colours; a: bead cells across
  Scales,    // palette: scale colours (blended along the rows); a: scales across
  TieDye,    // palette: none (rainbow); a: band count, b: saturation
  Facets,    // palette: dark, light, edge; a: facet cells across
  Fizz,      // palette: base, bubble rim; a: bubble cells across
  Lava,      // palette: crust, hot, glow; a: crust scale
  Confetti,  // palette: base low, base high, then sprinkle colours; a: sprinkle cells across
  Speckle,   // palette: base, speck colours; a: speck cells across, b: speck coverage
  Snow,      // palette: base, shadow; a: sparkle cells across
};

struct LookRecipe {
  std::string name;  // textures <name>, <name>_Normal and (metal) <name>_Metal
  Pattern pattern;
  unsigned seed;
  int size;  // pixels, square (the slime tint only takes square textures)
  std::vector<engine::Rgba> palette;
  float a = 0, b = 0;
  float normalStrength = 2.5f;  // slope gain of the normal map
  bool metal = false;           // also write <name>_Metal
};

struct LookTextures {
  std::shared_ptr<engine::Texture2D> albedo, normal, metal;  // metal may be null
};

// Every look the shipped slimes, bases and decorations name, in a fixed order.
const std::vector<LookRecipe>& ShippedLooks();
LookTextures MakeLook(const LookRecipe& recipe);

// Detail albedo for glitter: mid grey (neutral under the shader's x2 detail
// blend) with sparse bright flakes; `colourful` gives the flakes hues.
std::shared_ptr<engine::Texture2D> GlitterDetail(const std::string& name, int size, unsigned seed, bool colourful);

}  // namespace slimetoy::assetgen
