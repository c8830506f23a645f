// A rotation as slime files store it: four 32-bit floats, copied by value.
// The zero value is all zeros (not the identity rotation).
#pragma once

#include "engine/core/Math.h"

namespace slimetoy {

struct SerializableQuaternion {
  float x = 0, y = 0, z = 0, w = 0;

  constexpr SerializableQuaternion() = default;
  constexpr SerializableQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr SerializableQuaternion(const engine::Quat& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}  // NOLINT: implicit

  constexpr engine::Quat ToQuat() const { return {x, y, z, w}; }
  constexpr explicit operator engine::Quat() const { return ToQuat(); }

  constexpr bool operator==(const SerializableQuaternion&) const = default;
};

}  // namespace slimetoy
