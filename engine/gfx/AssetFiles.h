// The graphics assets of the resource store: the JSON formats of materials
// (Materials/NAME.mat.json) and meshes (Meshes/NAME.mesh.json), which
// assets/README.md documents, and the store's loaders of materials, textures
// and meshes (Resources::Load, Resources::FindTexture), defined next to them.
// Readers throw FormatError naming the offending key.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Material;
class Mesh;

// A material named `name`: "shader", "color", "colors", "floats", "ints",
// "vectors", "textures" (texture path, texture name, or {"texture", "offset",
// "scale"}), "keywords", "renderQueue". Texture references are looked up in
// the resource store; a missing one is a warning and leaves the slot empty.
std::shared_ptr<Material> MaterialFromJson(const nlohmann::json& json, std::string name);

// A mesh named `name` from flat number lists: "vertices" (x, y, z per
// vertex), optional "normals" (x, y, z), "uvs" (u, v), "colors" (r, g, b, a),
// and "triangles" (three vertex indices each). Without normals they are
// computed; bounds always are.
std::shared_ptr<Mesh> MeshFromJson(const nlohmann::json& json, std::string name);
// The inverse of MeshFromJson (every non-empty attribute written).
nlohmann::json MeshToJson(const Mesh& mesh);

}  // namespace engine
