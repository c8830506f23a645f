// The resource store: assets looked up by path under the asset folder
// (Paths::AssetDir()), loaded once and shared. Paths are relative and use
// "/": "Materials/NAME", "Textures/NAME", "UIImages/Childs/NAME",
// "Meshes/NAME". Each kind has its own file (assets/README.md):
//   Material      PATH.mat.json
//   Texture2D     PATH.png (or PATH.jpg)
//   Mesh          PATH.mesh.json
//   NodeTemplate  PATH.node.json
// A lookup that misses returns null; a file that exists but does not parse
// is logged as an error and also gives null. The returned asset is shared by
// every caller: change a copy (std::make_shared<Material>(*m)), not it.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Material;
class Mesh;
class NodeTemplate;
class Texture2D;

class Resources {
 public:
  // Largest texture image accepted (width x height); larger files are refused.
  static constexpr uint64_t kMaxTexturePixels = 4096ull * 4096ull;

  // T is Material, Texture2D, Mesh or NodeTemplate. Paths with "..", ".",
  // empty parts, a leading "/" or "\" are refused (warning, null): an asset
  // name from a slime file must never reach outside the asset folder.
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path);

  // The texture NAME found first under "Textures/", "UIImages/",
  // "UIImages/Creation/", "UIImages/Childs/"; null when none has it.
  static std::shared_ptr<Texture2D> FindTexture(std::string_view name);

  // Forgets every cached asset that nothing outside the store references
  // (also those only referenced by other such assets). Returns how many.
  static size_t UnloadUnusedAssets();
  // Number of assets currently cached.
  static size_t LoadedCount();
  // Forgets the whole cache (tests that switch asset folders).
  static void Clear();

  // Whether `path` is a relative asset path the store accepts.
  static bool IsSafePath(std::string_view path);
};

template <> std::shared_ptr<Material> Resources::Load<Material>(std::string_view path);
template <> std::shared_ptr<Texture2D> Resources::Load<Texture2D>(std::string_view path);
template <> std::shared_ptr<Mesh> Resources::Load<Mesh>(std::string_view path);
template <> std::shared_ptr<NodeTemplate> Resources::Load<NodeTemplate>(std::string_view path);

}  // namespace engine
