// MeshRenderer: draws the node's MeshFilter mesh with its material list
// while enabled and active. Material i draws submesh i; the mesh has one
// submesh, so every material draws the whole mesh, in list order.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Material.h"

namespace engine {

class MeshRenderer : public CloneableComponent<MeshRenderer> {
 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer& o);

  std::vector<std::shared_ptr<Material>> materials;

  // The first material as it is (shared with others), or null.
  std::shared_ptr<Material> sharedMaterial() const { return materials.empty() ? nullptr : materials[0]; }
  // Replaces the first material (adds it to an empty list).
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // The first material made unique to this renderer: on first access (or
  // after the slot was reassigned) a copy named "<name> (Instance)" replaces
  // it. Null when the list is empty.
  std::shared_ptr<Material> material();

  // Extra draw-order key inside one render queue (higher draws later).
  int sortingOrder = 0;

 private:
  std::shared_ptr<Material> instance_;  // the copy made by material()
};

}  // namespace engine
