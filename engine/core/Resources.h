// The resource store: assets looked up by path under the asset folder
// (Paths::AssetDir()), loaded once and shared. Paths are relative and use
// "/": "Materials/NAME", "Textures/NAME", "UIImages/Childs/NAME",
// "Meshes/NAME". Each kind has its own file (assets/README.md):
//   Material      PATH.mat.json             (engine/gfx/AssetFiles.cpp)
//   Texture2D     PATH.png (or PATH.jpg)    (engine/gfx/AssetFiles.cpp); wrap
//                 and filter mode from PATH.texture.json when present
//   Mesh          PATH.mesh.json            (engine/gfx/AssetFiles.cpp)
//   NodeTemplate  PATH.node.json
// The layer that defines a kind of asset also loads it: the store itself only
// keeps the caches, the path rules and the node templates. A lookup that
// misses returns null; a file that exists but does not parse is logged as an
// error and also gives null. The returned asset is shared by every caller:
// change a copy (std::make_shared<Material>(*m)), not it. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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

  // --- For the layers that load a kind of asset --------------------------------
  // IsSafePath, with the warning "Invalid asset path: PATH" when it is not.
  static bool CheckPath(std::string_view path);
  // The file of `path` + `extension` in the asset folder.
  static std::string AssetFile(std::string_view path, std::string_view extension);
  // The JSON document in `file` (`name` in parse errors): what a background
  // scene load parsed already (Preload), else read now.
  static nlohmann::json ReadJson(const std::string& file, const std::string& name);
  // The asset cached for `file`, else read(file, name) once, where name is the
  // path's last part; null when the file is missing or read throws (logged).
  template <class T, class Read>
  static std::shared_ptr<T> LoadCached(std::string_view path, const std::string& file, Read read);

 private:
  // One cache per kind of asset; each enlists itself, so that unloading and
  // counting reach every kind without the store knowing them.
  struct CacheBase {
    virtual size_t ReleaseUnused() = 0;
    virtual size_t Size() const = 0;
    virtual void Clear() = 0;

   protected:
    CacheBase() { Enlist(this); }
    ~CacheBase() = default;
  };
  template <class T>
  struct Cache final : CacheBase {
    std::map<std::string, std::shared_ptr<T>> assets;  // keyed by the full file path
    size_t ReleaseUnused() override {
      size_t released = 0;
      for (auto it = assets.begin(); it != assets.end();)
        if (it->second.use_count() == 1) {
          it = assets.erase(it);
          ++released;
        } else {
          ++it;
        }
      return released;
    }
    size_t Size() const override { return assets.size(); }
    void Clear() override { assets.clear(); }
  };
  template <class T>
  static Cache<T>& CacheOf() {
    static Cache<T> cache;
    return cache;
  }
  static void Enlist(CacheBase* cache);
  static std::vector<CacheBase*>& Caches();
  static bool FileExists(const std::string& file);
  static std::string NameOf(std::string_view path);
  static void ReportLoadError(const std::string& file, const char* what);
};

template <class T, class Read>
std::shared_ptr<T> Resources::LoadCached(std::string_view path, const std::string& file, Read read) {
  auto& assets = CacheOf<T>().assets;
  if (auto it = assets.find(file); it != assets.end()) return it->second;
  if (!FileExists(file)) return nullptr;
  try {
    std::shared_ptr<T> asset = read(file, NameOf(path));
    assets.emplace(file, asset);
    return asset;
  } catch (const std::exception& e) {
    ReportLoadError(file, e.what());
  }
  return nullptr;
}

// The graphics kinds are loaded by the graphics layer (engine/gfx/AssetFiles.cpp).
template <> std::shared_ptr<Material> Resources::Load<Material>(std::string_view path);
template <> std::shared_ptr<Texture2D> Resources::Load<Texture2D>(std::string_view path);
template <> std::shared_ptr<Mesh> Resources::Load<Mesh>(std::string_view path);
template <> std::shared_ptr<NodeTemplate> Resources::Load<NodeTemplate>(std::string_view path);

}  // namespace engine
