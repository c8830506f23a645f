// A colour as slime files store it: four 32-bit float channels, copied by value.
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace slimetoy {

struct SerializableColor {
  float r = 0, g = 0, b = 0, a = 0;

  constexpr SerializableColor() = default;
  constexpr SerializableColor(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr SerializableColor(engine::Rgba c) : r(c.r), g(c.g), b(c.b), a(c.a) {}  // NOLINT: implicit
  // 8-bit channels, each divided by 255.
  constexpr SerializableColor(engine::Rgba32 c)  // NOLINT: implicit
      : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

  constexpr engine::Rgba ToRgba() const { return {r, g, b, a}; }
  constexpr explicit operator engine::Rgba() const { return ToRgba(); }

  // "Color(r, g, b, a)" with shortest round-trip numbers.
  std::string ToString() const;

  // Exact channel comparison (NaN differs from itself, as floats do).
  constexpr bool operator==(const SerializableColor&) const = default;
};

}  // namespace slimetoy
