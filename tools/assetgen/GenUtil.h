// Small pieces the generators share: a tangent-space normal map from a
// tileable height field, and a mesh from its vertex lists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/gfx/Mesh.h"

namespace slimetoy::assetgen {

// Normal-map pixels (bottom row first, like the heights) of a size x size
// height field that wraps at its edges; `strength` scales the slopes.
inline std::vector<engine::Rgba> NormalMapPixels(const std::vector<float>& height, int size, float strength) {
  auto at = [&](int x, int y) { return height[static_cast<size_t>((x + size) % size + ((y + size) % size) * size)]; };
  std::vector<engine::Rgba> px(height.size());
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = (at(x + 1, y) - at(x - 1, y)) * 0.5f * strength;
      float dy = (at(x, y + 1) - at(x, y - 1)) * 0.5f * strength;
      engine::Vec3 n = engine::Vec3{-dx, -dy, 1.0f}.Normalized();
      px[static_cast<size_t>(x + y * size)] = {n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f, 1.0f};
    }
  return px;
}

// A mesh of the given vertices, with normals and bounds computed.
inline std::shared_ptr<engine::Mesh> BuildMesh(std::string name, const std::vector<engine::Vec3>& verts,
                                               const std::vector<engine::Vec2>& uvs,
                                               const std::vector<engine::Rgba>& colors, const std::vector<int>& tris) {
  auto mesh = std::make_shared<engine::Mesh>(std::move(name));
  mesh->SetVertices(verts);
  mesh->SetUVs(uvs);
  mesh->SetColors(colors);
  mesh->SetTriangles(tris);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace slimetoy::assetgen
