#include "engine/core/Resources.h"

#include <map>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/core/AssetFiles.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Log.h"
#include "engine/core/NodeTemplate.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

namespace {

// One cache per kind, keyed by the full file path (so a changed asset folder
// never serves another folder's asset).
template <class T>
std::map<std::string, std::shared_ptr<T>>& Cache() {
  static std::map<std::string, std::shared_ptr<T>> cache;
  return cache;
}

template <class T>
size_t ReleaseUnused() {
  size_t released = 0;
  auto& cache = Cache<T>();
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->second.use_count() == 1) {
      it = cache.erase(it);
      ++released;
    } else {
      ++it;
    }
  }
  return released;
}

std::string AssetFile(std::string_view path, std::string_view extension) {
  return files::Join(Paths::AssetDir(), std::string(path) + std::string(extension));
}

// Loads `file` with `read` once; null when the file is missing or broken.
template <class T, class Read>
std::shared_ptr<T> LoadCached(std::string_view path, const std::string& file, Read read) {
  auto& cache = Cache<T>();
  if (auto it = cache.find(file); it != cache.end()) return it->second;
  if (!files::Exists(file)) return nullptr;
  try {
    std::shared_ptr<T> asset = read(file, files::FileName(path));
    cache.emplace(file, asset);
    return asset;
  } catch (const Error& e) {
    log::Error("Unable to load asset " + file + ": " + e.what());
  } catch (const std::exception& e) {
    log::Error("Unable to load asset " + file + ": " + e.what());
  }
  return nullptr;
}

bool CheckPath(std::string_view path) {
  if (Resources::IsSafePath(path)) return true;
  log::Warning("Invalid asset path: " + std::string(path));
  return false;
}

json::Json ReadJson(const std::string& file) { return json::Parse(files::ReadText(file), files::FileName(file)); }

}  // namespace

bool Resources::IsSafePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

template <>
std::shared_ptr<Material> Resources::Load<Material>(std::string_view path) {
  if (!CheckPath(path)) return nullptr;
  return LoadCached<Material>(path, AssetFile(path, ".mat.json"), [](const std::string& file, std::string name) {
    // The ".mat" of "NAME.mat.json" is not part of the name.
    return MaterialFromJson(ReadJson(file), std::move(name));
  });
}

template <>
std::shared_ptr<Texture2D> Resources::Load<Texture2D>(std::string_view path) {
  if (!CheckPath(path)) return nullptr;
  auto read = [](const std::string& file, std::string name) {
    auto tex = std::make_shared<Texture2D>(1, 1, true);
    ImageCodec::DecodeInto(files::ReadBytes(file), *tex, kMaxTexturePixels);
    tex->name = std::move(name);
    return tex;
  };
  std::string png = AssetFile(path, ".png");
  if (auto tex = LoadCached<Texture2D>(path, png, read)) return tex;
  return LoadCached<Texture2D>(path, AssetFile(path, ".jpg"), read);
}

template <>
std::shared_ptr<Mesh> Resources::Load<Mesh>(std::string_view path) {
  if (!CheckPath(path)) return nullptr;
  return LoadCached<Mesh>(path, AssetFile(path, ".mesh.json"), [](const std::string& file, std::string name) {
    return MeshFromJson(ReadJson(file), std::move(name));
  });
}

template <>
std::shared_ptr<NodeTemplate> Resources::Load<NodeTemplate>(std::string_view path) {
  if (!CheckPath(path)) return nullptr;
  return LoadCached<NodeTemplate>(path, AssetFile(path, ".node.json"), [](const std::string& file, std::string) {
    return NodeTemplate::FromJson(ReadJson(file));
  });
}

std::shared_ptr<Texture2D> Resources::FindTexture(std::string_view name) {
  if (name.empty()) return nullptr;
  for (const char* folder : {"Textures/", "UIImages/", "UIImages/Creation/", "UIImages/Childs/"})
    if (auto tex = Load<Texture2D>(std::string(folder) + std::string(name))) return tex;
  return nullptr;
}

size_t Resources::UnloadUnusedAssets() {
  // Templates hold meshes and materials, materials hold textures: release
  // from the top until a pass frees nothing more.
  size_t total = 0;
  for (;;) {
    size_t n = ReleaseUnused<NodeTemplate>() + ReleaseUnused<Material>() + ReleaseUnused<Mesh>() +
               ReleaseUnused<Texture2D>();
    if (n == 0) return total;
    total += n;
  }
}

size_t Resources::LoadedCount() {
  return Cache<NodeTemplate>().size() + Cache<Material>().size() + Cache<Mesh>().size() + Cache<Texture2D>().size();
}

void Resources::Clear() {
  Cache<NodeTemplate>().clear();
  Cache<Material>().clear();
  Cache<Mesh>().clear();
  Cache<Texture2D>().clear();
}

}  // namespace engine
