// BoxCollider2D: an axis-aligned box in its node's local x/y plane, used for
// point tests (touch areas). The node's world transform (position, rotation,
// scale) applies to the box.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class BoxCollider2D : public CloneableComponent<BoxCollider2D> {
 public:
  Vec2 offset{0, 0};  // centre of the box in local units
  Vec2 size{1, 1};    // full width and height in local units

  // Whether the world point (x, y) lies in the box, edges included. The
  // point is taken on the node's plane (at the node's own world depth).
  // A collider that is disabled or on an inactive node contains nothing.
  bool OverlapPoint(Vec2 world) const;
};

}  // namespace engine
