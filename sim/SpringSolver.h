// SpringSolver: the spring pass of the slime surface, fast and bit for bit
// the same as relaxing each visited vertex's springs in turn
// (SlimeSimulation::ApplyMaterialStretch over the visiting order).
//
// Corrections are applied in place, so a spring sees the corrections of the
// springs before it at its two vertices, and nothing else. Any order of the
// springs in which each vertex still meets its springs in the written order
// therefore computes every correction from exactly the same numbers. Build
// picks such an order and packs it in groups of four springs that share no
// vertex (a spring joins a group only once the springs before it at both
// its vertices are in earlier groups, a few groups back where possible so
// that the processor need not wait for them). A pass works on four springs
// at a time, one per SIMD lane, each lane doing the same IEEE
// single-precision operations in the same order as the plain pass (no
// reassociation, no reciprocal estimates): the grouping cannot change a bit.
// (The plain pass followed by Bound on every position and velocity, that is.)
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
  // Init of the surface to the next. The same springs as the last time keep
  // the schedule made then (only the list is compared).
  void Build(const std::vector<VectorData>& vecData, std::span<const int> order);

  // One pass over `pos` and the velocities in `vecData`, with the gain
  // strength * physicsStrength * stretchFactor * (1 - rest * (2 - tightness) / L)
  // on each spring, each correction held within +-kMaxCoordinate, and the
  // positions and velocities it leaves held there too (Bound).
  void Relax(std::span<engine::Vec3> pos, std::vector<VectorData>& vecData, float physicsStrength,
             float stretchFactor, float tightnessFactor);

  size_t SpringCount() const { return springCount_; }
  size_t GroupCount() const { return groups_.size(); }
  // Whether Relax uses the AVX form (set by Build from the processor; tests
  // switch it off to check the SSE2 form, which gives the same bits).
  bool wide = false;

  // Four springs that share no vertex, lane by lane (64 bytes). Unused lanes
  // join the two spare nodes past the surface, held fixed and never written.
  struct alignas(16) Group {
    uint32_t aOffset[4], bOffset[4];  // byte offsets of owner and far end in the node array
    float restDistance[4], strength[4];
  };
  // One vertex during a pass (32 bytes): position, then velocity, each padded
  // to four floats; the velocity's fourth float is -1 while the vertex is
  // held fixed, else 0.
  struct alignas(32) Node {
    float f[8];
  };

 private:
  // One spring as the written pass meets it.
  struct Written {
    int a, b;
    float restDistance, strength;
    bool operator==(const Written&) const = default;
  };
  std::vector<Written> written_;  // the springs of the last Build
  std::vector<Group> groups_;   // in pass order
  std::vector<Node> nodes_;     // the surface's vertices, then the two spare ones
  std::vector<uint8_t> flags_;  // fixed / bubble per node during a pass
  size_t springCount_ = 0;
};

}  // namespace slimetoy
