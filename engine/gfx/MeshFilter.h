// MeshFilter: the mesh a node's MeshRenderer draws. Clones share the mesh;
// MeshInstance() gives this filter its own copy on first use.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/gfx/Mesh.h"

namespace engine {

class MeshFilter : public CloneableComponent<MeshFilter> {
 public:
  MeshFilter() = default;
  MeshFilter(const MeshFilter& o) : CloneableComponent<MeshFilter>(o), mesh(o.mesh) {}

  std::shared_ptr<Mesh> mesh;

  // The mesh, copied into one owned by this filter the first time (later
  // calls return that copy while it is still assigned). Null without a mesh.
  std::shared_ptr<Mesh> MeshInstance();

 private:
  std::shared_ptr<Mesh> instance_;  // the copy made by MeshInstance
};

}  // namespace engine
