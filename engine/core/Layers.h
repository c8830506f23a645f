// The engine's named layers: 32 layer numbers, some with names. A node's
// layer decides which cameras draw it (a camera's culling mask has one bit
// per layer number).
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Layers {
 public:
  static constexpr int kCount = 32;
  // Layer number of `name` (exact, case-sensitive), or -1 when no layer has it.
  static int NameToLayer(std::string_view name);
  // Name of layer `layer`, or "" for an unnamed or out-of-range number.
  static std::string LayerToName(int layer);
};

}  // namespace engine
