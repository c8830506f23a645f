// A 3-D vector as slime files store it: three 32-bit floats, copied by value.
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace slimetoy {

struct SerializableVector3 {
  float x = 0, y = 0, z = 0;

  constexpr SerializableVector3() = default;
  constexpr SerializableVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr SerializableVector3(engine::Vec3 v) : x(v.x), y(v.y), z(v.z) {}  // NOLINT: implicit
  constexpr SerializableVector3(engine::Vec2 v) : x(v.x), y(v.y), z(0) {}    // NOLINT: implicit, z = 0
  // r, g, b into x, y, z (alpha dropped).
  constexpr explicit SerializableVector3(engine::Rgba c) : x(c.r), y(c.g), z(c.b) {}

  constexpr engine::Vec3 ToVec3() const { return {x, y, z}; }
  constexpr engine::Vec2 ToVec2() const { return {x, y}; }
  // x, y, z as r, g, b with alpha 1.
  constexpr engine::Rgba ToRgba() const { return {x, y, z, 1.0f}; }
  constexpr explicit operator engine::Vec3() const { return ToVec3(); }
  constexpr explicit operator engine::Vec2() const { return ToVec2(); }

  // "[x, y, z]" with shortest round-trip numbers.
  std::string ToString() const;

  constexpr bool operator==(const SerializableVector3&) const = default;
};

}  // namespace slimetoy
