/*
 * Swaps the assigned mesh for a private copy on request, once per assigned mesh.
 */
#include "engine/gfx/MeshFilter.h"

namespace engine {

std::shared_ptr<Mesh> MeshFilter::MeshInstance() {
  if (!mesh) return nullptr;
  if (mesh != instance_) {
    instance_ = std::make_shared<Mesh>(*mesh);
    mesh = instance_;
  }
  return mesh;
}

}  // namespace engine
