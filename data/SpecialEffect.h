// The special effect of a slime. Stored as a 32-bit integer; a value outside
// the list (from a newer or foreign file) is kept as it is.
#pragma once

#include <cstdint>
#include <string>

namespace slimetoy {

enum class SpecialEffect : int32_t {
  None = 0,
  LightRotate = 1,
};

// The value's name, or its number when it is outside the list.
inline std::string ToString(SpecialEffect v) {
  switch (v) {
    case SpecialEffect::None: return "None";
    case SpecialEffect::LightRotate: return "LightRotate";
  }
  return std::to_string(static_cast<int32_t>(v));
}

}  // namespace slimetoy
