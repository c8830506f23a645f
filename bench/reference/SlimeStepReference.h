// The plain C step (slime_step_reference.h) set up from a live simulation:
// the same surface, springs, parameters and step state, and the fingers of
// this frame as the touch pass sees them (points in the slime's plane).
#pragma once

#include <cstring>
#include <vector>

#include "bench/reference/slime_step_reference.h"
#include "engine/core/SceneNode.h"
#include "engine/gfx/Camera.h"
#include "engine/input/FingerInput.h"
#include "sim/SlimeSimulation.h"

namespace slimeref {

// Copies a live simulation's surface, springs, parameters and step state into a RefSlime, so that
// the C step can run on from the same point while the simulation itself is only read. The
// constructor allocates the buffers and fills them once; after that the two states are
// independent. For each frame, Fingers turns the current touches into plain points, Step advances
// the copy with them, and State shows the result. The object owns the C buffers and frees them
// when it is destroyed.
class Reference {
 public:
  // A copy of `sim`'s surface and state now (after Init, or between steps).
  explicit Reference(const slimetoy::SlimeSimulation& sim) {
    // This counts vertex indices, three per triangle, not triangles: it sizes the tris array in
    // ints and ends the loop in Normals.
    const int triCount = static_cast<int>(sim.tris.size());
    RefSlimeAlloc(&s_, sim.xmax, sim.ymax, triCount);
    s_.xSize = sim.xSize;
    s_.ySize = sim.ySize;
    s_.velocityDecay = sim.parameters.velocityDecay;
    s_.stretchFactor = sim.parameters.stretchFactor;
    s_.physicsSpeed = sim.parameters.physicsSpeed;
    s_.tightnessFactor = sim.parameters.tightnessFactor;
    s_.flipProtectionLevel = static_cast<int>(sim.parameters.flipProtectionLevel);
    s_.isFixedDuringSwipe = sim.parameters.isFixedDuringSwipe;
    s_.materialStickiness = sim.parameters.materialStickiness;
    s_.pokeEffect = sim.parameters.pokeEffect;
    s_.relativeMovementConstraint = sim.parameters.relativeMovementConstraint;
    s_.fingerPressStrength = sim.parameters.fingerPressStrength;
    s_.fingerRadius = sim.parameters.fingerRadius;
    s_.fingerStrength = sim.parameters.fingerStrength;
    s_.refractionLevel = sim.parameters.refractionLevel;
    s_.currentPhysicsSpeed = sim.CurrentPhysicsSpeed();
    s_.physicsStrength = sim.PhysicsStrength();
    s_.isRefractionChanged = sim.IsRefractionChanged();
    const size_t n = static_cast<size_t>(s_.n);
    // The simulation's newPos may stand on either of its two buffers. The current one must land in
    // bufA, because RefSlimeAlloc points newPos at bufA and prevPos at bufB.
    const bool firstIsNew = sim.newPos.data() == sim.newPos1.data();
    std::memcpy(s_.origPos, sim.origPos.data(), n * sizeof(RefVec3));
    std::memcpy(s_.bufA, (firstIsNew ? sim.newPos1 : sim.newPos2).data(), n * sizeof(RefVec3));
    std::memcpy(s_.bufB, (firstIsNew ? sim.newPos2 : sim.newPos1).data(), n * sizeof(RefVec3));
    for (size_t k = 0; k < n; ++k) {
      const slimetoy::VectorData& v = sim.vecData[k];
      s_.velocity[k] = {v.velocity.x, v.velocity.y, v.velocity.z};
      s_.isPermanentlyFixed[k] = v.isPermanentlyFixed;
      s_.isCurrentlyFixed[k] = v.isCurrentlyFixed;
      s_.isLastFixed[k] = v.isLastFixed;
      s_.isBubble[k] = v.isBubble;
      s_.hasChildBubbles[k] = v.childBubbles.has_value();
      if (v.childBubbles)
        for (size_t h = 0; h < 8; ++h) s_.childBubbles[8 * k + h] = (*v.childBubbles)[h];
      int count = 0;
      for (const slimetoy::Constraint& c : v.constraints) {
        // Inactive springs are dropped and the active ones packed in their original order, which
        // the in-place spring pass depends on. Vertex k's row starts at REF_MAX_SPRINGS * k and
        // has room for that many.
        if (!c.isActive) continue;
        s_.springOther[REF_MAX_SPRINGS * k + static_cast<size_t>(count)] = c.i;
        s_.springRest[REF_MAX_SPRINGS * k + static_cast<size_t>(count)] = c.restDistance;
        s_.springStrength[REF_MAX_SPRINGS * k + static_cast<size_t>(count)] = c.strength;
        ++count;
      }
      s_.springCount[k] = count;
    }
    std::memcpy(s_.tris, sim.tris.data(), sim.tris.size() * sizeof(int));
  }
  ~Reference() { RefSlimeFree(&s_); }
  // A copied RefSlime would share the same raw buffers, and both destructors would free them.
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  // The fingers of this frame (after FingerInput::Update) that act on the
  // slime, with their points converted as the touch pass converts them.
  static std::vector<RefFinger> Fingers(const slimetoy::SlimeSimulation& sim) {
    std::vector<RefFinger> out;
    const engine::Camera* cam = sim.MainCamera;
    if (!cam) return out;
    const engine::SceneNode& node = sim.Node();
    for (engine::Finger* f : engine::FingerInput::Fingers()) {
      if (!slimetoy::SlimeSimulation::IsTouchingSlime(*f)) continue;
      // The slime's distance from the camera serves as the depth at which the finger's screen
      // point becomes a world point.
      const float d = engine::Vec3::Distance(node.Position(), cam->Node().Position());
      const engine::Vec3 last = node.InverseTransformPoint(f->GetLastWorldPosition(d, cam));
      const engine::Vec3 cur = node.InverseTransformPoint(f->GetWorldPosition(d, cam));
      out.push_back({{last.x, last.y, last.z}, {cur.x, cur.y, cur.z}, f->Up() ? 1 : 0});
    }
    return out;
  }

  void Step(const std::vector<RefFinger>& fingers) {
    RefSlimeStep(&s_, fingers.data(), static_cast<int>(fingers.size()));
  }

  // Read newPos afresh after each Step, since the step swaps the buffer pointers.
  const RefSlime& State() const { return s_; }

 private:
  RefSlime s_;
};

}  // namespace slimeref
