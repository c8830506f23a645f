// The bound that keeps the slime surface finite whatever its parameters.
#pragma once

#include <cmath>

#include "engine/core/Math.h"

namespace slimetoy {

// Bound of every position and velocity component, local units (per step), and
// of every texture coordinate: far beyond any real motion of the 10-unit
// sheet, small enough that products of coordinates (normals) stay far from
// float overflow. Every step ends with the whole surface inside it, for every
// parameter value a slime file can hold.
constexpr float kMaxCoordinate = 1.0e4f;

// v held within [-limit, limit]; NaN becomes 0. The identity for every value
// a working surface produces; it only catches runaway arithmetic.
inline float Bound(float v, float limit = kMaxCoordinate) {
  if (std::fabs(v) <= limit) return v;  // one test on the path every real value takes
  return v > limit ? limit : (v < -limit ? -limit : 0.0f);
}
inline engine::Vec3 Bound(engine::Vec3 v) { return {Bound(v.x), Bound(v.y), Bound(v.z)}; }

}  // namespace slimetoy
