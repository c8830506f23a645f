// VectorData: the simulation state of one surface vertex.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "sim/Constraint.h"

namespace slimetoy {

struct VectorData {
  bool isPermanentlyFixed = false;  // border vertex: never moves
  bool isCurrentlyFixed = false;    // held still during this step (border, finger pin, standing bubble)
  bool isLastFixed = false;         // isCurrentlyFixed of the previous step
  bool isFlipped = false;           // cleared every step
  bool isBubble = false;            // part of a standing bubble
  // Only on a standing bubble's centre: its eight ring vertices (held inline:
  // a bubble never allocates during a step).
  std::optional<std::array<int, 8>> childBubbles;
  bool isTorn = false;              // always false
  engine::Vec3 velocity;            // local units per step
  std::vector<Constraint> constraints;  // springs owned by this vertex

  explicit VectorData(bool isFixed = false) : isPermanentlyFixed(isFixed) { constraints.reserve(6); }

  // Appends a spring to vertex i.
  void AddConstraint(int i, float restDistance, float strength) { constraints.emplace_back(i, restDistance, strength); }
};

}  // namespace slimetoy
