/*
 * Maps between layer numbers and names through one fixed table indexed by layer number.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine {
namespace {

// Built-in names; the gaps are unnamed layers.
constexpr std::array<std::string_view, Layers::kCount> kNames = [] {
  std::array<std::string_view, Layers::kCount> names{};
  names[0] = "Default";
  names[1] = "TransparentFX";
  names[2] = "Ignore Raycast";
  names[4] = "Water";
  names[5] = "UI";
  names[8] = "ChildAddIn";
  return names;
}();

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  // Gaps in the table hold empty names, so without this test an empty name would match layer 3,
  // the first gap.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (kNames[i] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kCount) return {};
  return std::string(kNames[layer]);
}

}  // namespace engine
