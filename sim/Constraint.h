// Constraint: one spring of the slime surface, stored on the vertex with the
// smaller column/row and acting on both ends.
#pragma once

namespace slimetoy {

struct Constraint {
  int i = 0;                 // index of the vertex at the other end
  float restDistance = 0;    // rest length, local units
  float strength = 1;        // weight of the spring: 1 (direct, diagonal) or 0.7 (two apart)
  bool isActive = true;      // the spring pass skips inactive springs

  Constraint() = default;
  Constraint(int other, float rest, float weight) : i(other), restDistance(rest), strength(weight) {}
};

}  // namespace slimetoy
