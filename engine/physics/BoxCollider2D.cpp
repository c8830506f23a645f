#include "engine/physics/BoxCollider2D.h"

#include <cmath>

#include "engine/core/SceneNode.h"

namespace engine {

bool BoxCollider2D::OverlapPoint(Vec2 world) const {
  if (!IsActiveAndEnabled()) return false;
  const SceneNode& node = Node();
  const Vec3 local = node.InverseTransformPoint({world.x, world.y, node.Position().z});
  const float hx = std::fabs(size.x) * 0.5f;
  const float hy = std::fabs(size.y) * 0.5f;
  // Written so that a NaN (a node scaled to zero) contains nothing.
  return std::fabs(local.x - offset.x) <= hx && std::fabs(local.y - offset.y) <= hy;
}

}  // namespace engine
