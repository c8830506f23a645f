// FingerData: what the simulation keeps per finger index seen on the slime.
#pragma once

#include "engine/core/Math.h"

namespace slimetoy {

struct FingerData {
  // Smoothed motion of the finger in the slime's local space: reset on its
  // down frame, then halfway toward each step's motion.
  engine::Vec3 averageLocalDelta;
};

}  // namespace slimetoy
