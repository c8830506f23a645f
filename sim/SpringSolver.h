// SpringSolver: the spring pass of the slime surface, fast and bit for bit
// the same as relaxing each visited vertex's springs in turn
// (GameManager::ApplyMaterialStretch over the visiting order).
//
// Corrections are applied in place, so a spring sees the corrections of the
// springs before it at its two vertices, and nothing else. The solver groups
// the springs in waves: a spring's wave is one past the latest wave of an
// earlier spring at either of its vertices. Springs of one wave share no
// vertex and each vertex meets its springs in the original order, so every
// correction is computed from exactly the same numbers, while the springs of
// a wave are independent and are computed four at a time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "sim/VectorData.h"

namespace slimetoy {

class SpringSolver {
 public:
  // Schedules the active springs of `vecData`, visited vertex by vertex in
  // `order` (each vertex's springs in list order). The springs are taken as
  // they are now: rest lengths, strengths and isActive are fixed from one
  // Init of the surface to the next.
  void Build(const std::vector<VectorData>& vecData, std::span<const int> order);

  // One pass over `pos` and the velocities in `vecData`, with the gain
  // strength * physicsStrength * stretchFactor * (1 - rest * (2 - tightness) / L)
  // on each spring, and each correction held within +-kMaxCoordinate.
  void Relax(std::span<engine::Vec3> pos, std::vector<VectorData>& vecData, float physicsStrength,
             float stretchFactor, float tightnessFactor);

  size_t SpringCount() const { return springs_.size(); }
  size_t WaveCount() const { return waves_; }

  struct Spring {
    int a, b;  // owner and far end
    float restDistance, strength;
  };
  // One vertex during a pass: position and velocity, each padded to four floats.
  struct alignas(16) Node {
    float f[8];
  };

 private:
  std::vector<Spring> springs_;   // wave by wave
  std::vector<Node> nodes_;
  std::vector<uint8_t> flags_;    // fixed / bubble per vertex during a pass
  size_t waves_ = 0;
};

}  // namespace slimetoy
