/*
 * Manages the first material slot, which callers either replace or have swapped for a private
 * copy.
 */
#include "engine/gfx/MeshRenderer.h"

namespace engine {

// instance_ is not copied, so a clone shares the material until its own material() call makes
// another copy.
MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : CloneableComponent<MeshRenderer>(o), materials(o.materials), sortingOrder(o.sortingOrder) {}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (materials.empty())
    materials.push_back(std::move(m));
  else
    materials[0] = std::move(m);
}

std::shared_ptr<Material> MeshRenderer::material() {
  if (materials.empty() || !materials[0]) return nullptr;
  if (materials[0] != instance_) {
    instance_ = std::make_shared<Material>(*materials[0]);
    instance_->name = materials[0]->name + " (Instance)";
    materials[0] = instance_;
  }
  return instance_;
}

}  // namespace engine
