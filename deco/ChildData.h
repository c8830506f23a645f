// ChildData: one decoration pinned to a random point of a surface triangle.
// Every step Update() moves its node with that point, tilts it with the local
// slope, turns it with the local shear and squashes or stretches it with the
// local spacing, smoothed so that it does not jitter.
//
// The anchor triangle is (v, v + p2IndexDelta, v + xmax + 1), one of the two
// triangles of the grid cell whose lower-left corner is v; callers choose v in
// columns 1 .. xmax-2 and rows 1 .. ymax-2 so every index stays in the grid.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/Math.h"

namespace engine {
class SceneNode;
}

namespace slimetoy {

class ChildData {
 public:
  // Rest spacing of the surface grid in local units, set by SlimeSimulation::Init
  // (0.25 each). While it is 0 (no surface yet) decorations keep their scale.
  static inline float defXDist = 0;
  static inline float defYDist = 0;

  engine::SceneNode* go = nullptr;  // the decoration's node (a clone)
  uint64_t goSerial = 0;            // go's serial: tells it from a later node at its address
  int v = 0;                        // anchor vertex: lower-left corner of the anchor cell
  float rPart1 = 1, rPart2 = 0, rPart3 = 0;  // barycentric weights on v, v + p2IndexDelta, v + p3IndexDelta
  float zdelta = 0;                 // depth offset from the surface
  float baseZRotation = 0;          // own spin angle, degrees
  float stretchX = 1, stretchY = 1; // smoothed scale factors
  float zRotation = 0;              // smoothed spin angle in use, degrees
  int p2IndexDelta = 1;             // 1 (right neighbour) or xmax (next row)
  int p3IndexDelta = 1;             // xmax + 1 (diagonal neighbour)
  int pright = 0;                   // v + 1
  int pbelow = 0;                   // v + xmax
  bool allow3dRotation = false;     // tilt with the slope
  bool allowStretch = false;        // squash and stretch; also narrows the spin range
  engine::Vec3 defLocalScale;       // local scale after the initial scaling

  // Takes the already instantiated `node` and initialises everything, drawing
  // from the shared generator in a fixed order. `scale` is not used.
  ChildData(engine::SceneNode* node, int vertex, int xmax, float scale, float height, bool allow3dRotation,
            bool allowStretch);

  // Places the node for the vertex positions `verts` (SlimeSimulation::newPos).
  void Update(std::span<const engine::Vec3> verts);
  // Destroys the node (end of frame) and forgets it.
  void Destroy();
};

}  // namespace slimetoy
