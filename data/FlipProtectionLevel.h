// Fold protection level of the slime surface. Stored as a 32-bit integer; a
// value outside the list is kept as it is.
#pragma once

#include <cstdint>
#include <string>

namespace slimetoy {

enum class FlipProtectionLevel : int32_t {
  None = 0,
  Low = 50,
  Med = 75,
  High = 100,
};

// The value's name, or its number when it is outside the list.
inline std::string ToString(FlipProtectionLevel v) {
  switch (v) {
    case FlipProtectionLevel::None: return "None";
    case FlipProtectionLevel::Low: return "Low";
    case FlipProtectionLevel::Med: return "Med";
    case FlipProtectionLevel::High: return "High";
  }
  return std::to_string(static_cast<int32_t>(v));
}

}  // namespace slimetoy
