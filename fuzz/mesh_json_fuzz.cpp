// Fuzzes mesh asset files (Meshes/NAME.mesh.json). Any input must give a mesh
// or raise FormatError; a mesh must survive MeshToJson, the text form and a
// second read attribute for attribute.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/JsonValues.h"
#include "engine/gfx/AssetFiles.h"
#include "engine/gfx/Mesh.h"

namespace {

template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::shared_ptr<engine::Mesh> mesh;
  try {
    mesh = engine::MeshFromJson(
        engine::json::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "mesh"), "Fuzz");
  } catch (const engine::FormatError&) {
    return 0;
  }
  auto again = engine::MeshFromJson(engine::json::Parse(engine::MeshToJson(*mesh).dump(), "again"), "Again");
  if (!SameBits(mesh->Vertices(), again->Vertices()) || !SameBits(mesh->Normals(), again->Normals()) ||
      !SameBits(mesh->UVs(), again->UVs()) || !SameBits(mesh->Colors(), again->Colors()) ||
      mesh->Triangles() != again->Triangles())
    std::abort();  // what the mesh writer writes, the reader must read back
  return 0;
}
