// Kind of a light as slime files record it (the engine's light types). Stored
// as a 32-bit integer; a value outside the list is kept as it is.
#pragma once

#include <cstdint>
#include <string>

namespace slimetoy {

enum class LightKind : int32_t {
  Spot = 0,
  Directional = 1,
  Point = 2,
  Area = 3,
  Disc = 4,
};

// The value's name, or its number when it is outside the list.
inline std::string ToString(LightKind v) {
  switch (v) {
    case LightKind::Spot: return "Spot";
    case LightKind::Directional: return "Directional";
    case LightKind::Point: return "Point";
    case LightKind::Area: return "Area";
    case LightKind::Disc: return "Disc";
  }
  return std::to_string(static_cast<int32_t>(v));
}

}  // namespace slimetoy
