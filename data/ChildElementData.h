// The stored form of one decoration set. Plain data: members in declared
// order, which is also their order in slime files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/MaterialData.h"

namespace slimetoy {

struct ChildElement;  // the live form of a set (data/ChildElement.h)

struct ChildElementData {
  // Default construction gives the defaults of a new decoration set; a set
  // decoded from a file starts from all zero instead (see ZeroMembers).
  std::optional<std::string> decoName = std::string();  // decoration option name (creation workshop)
  std::optional<std::string> childObject;  // decoration template name; "" = no decorations (null still loads the template)
  MaterialDataArray childMaterials;        // materials to choose from, one per decoration at random
  int32_t childCount = 1000;               // number of decorations
  bool allowChild3dRotation = false;       // decorations tilt with the slope
  bool allowChildStretch = false;          // decorations stretch with the surface
  float childScale = 1;                    // size option (creation workshop only)
  float childHeight = 0;                   // distance in front of the surface; also orders drawing

  // --- Capture from a live set (data/ChildElement.cpp) ---
  ChildElementData() = default;
  // The stored form of `src`: template name cleaned, materials captured.
  explicit ChildElementData(const ChildElement& src);
  // --- end of capture ---

  bool operator==(const ChildElementData&) const = default;
};

// The decoration list as files hold it: nullable, with nullable entries.
using ChildElementDataList = std::optional<std::vector<std::optional<ChildElementData>>>;

}  // namespace slimetoy
