// Procedural generators of the shipped binary assets: the slime texture and
// its normal map, the decoration gloss texture and the decoration mesh. Each
// is a pure function of its parameters, so every build makes the same files.
#pragma once

#include <memory>

#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture2D.h"

namespace slimetoy::assetgen {

// Soft pastel marbling with faint sparkles, seamless when tiled.
std::shared_ptr<engine::Texture2D> SlimeTexture(int size, unsigned seed);
// Tangent-space normal map of the same marbling and sparkles (seamless).
std::shared_ptr<engine::Texture2D> SlimeNormalMap(int size, unsigned seed);
// White radial shading with a highlight, for the decoration materials.
std::shared_ptr<engine::Texture2D> GlossTexture(int size);
// A rounded five-pointed star of radius `radius` in the x-y plane, domed
// toward -z (the viewer), with planar texture coordinates and white colours.
std::shared_ptr<engine::Mesh> RoundedStarMesh(float radius, int rings, int segments);

}  // namespace slimetoy::assetgen
