// ChildElement: a decoration set with its template and materials resolved,
// as SlimeSimulation::childData holds it (the stored form is ChildElementData).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Material;
class NodeTemplate;
}  // namespace engine

namespace slimetoy {

struct ChildElementData;

struct ChildElement {
  // Resource store path of the one decoration template every set uses.
  static constexpr const char* kTemplatePath = "Meshes/ChildObject";

  std::string decoName;                                  // decoration option name (creation workshop)
  std::shared_ptr<engine::NodeTemplate> childObject;     // cloned for every decoration; null: the set creates none
  std::vector<std::shared_ptr<engine::Material>> childMaterials;  // one per decoration at random; empty = none
  int32_t childCount = 1000;                             // number of decorations
  bool allowChild3dRotation = false;                     // tilt with the slope
  bool allowChildStretch = false;                        // stretch with the surface
  float childScale = 1;                                  // size option (creation workshop preview)
  float childHeight = 0;                                 // distance in front of the surface; orders drawing

  ChildElement() = default;
  // Resolves a stored set: the template from kTemplatePath when src names
  // one, each present material through MaterialData::GetMaterial. Missing
  // assets are reported through MissingMaterialElementException::throwIfEnabled.
  explicit ChildElement(const ChildElementData& src);
};

}  // namespace slimetoy
