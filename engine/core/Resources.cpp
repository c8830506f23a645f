/*
 * Turns asset paths into files and treats the caches of all asset kinds as one list. A load checks
 * the path, builds the file name, then goes through LoadCached, which calls the reader only on a
 * miss. Unloading, counting and clearing walk the enlisted caches and know nothing of the types
 * inside.
 */
#include "engine/core/Resources.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Log.h"
#include "engine/core/NodeTemplate.h"
#include "engine/core/Preload.h"

namespace engine {

// A function-local static exists from its first use, so a cache can enlist during static
// initialization of any source file.
std::vector<Resources::CacheBase*>& Resources::Caches() {
  static std::vector<CacheBase*> caches;
  return caches;
}

// Runs inside the CacheBase constructor, before the derived cache exists, so it may only store the
// pointer; a virtual call here would fail.
void Resources::Enlist(CacheBase* cache) { Caches().push_back(cache); }

bool Resources::FileExists(const std::string& file) { return files::Exists(file); }

std::string Resources::NameOf(std::string_view path) { return files::FileName(path); }

void Resources::ReportLoadError(const std::string& file, const char* what) {
  log::Error("Unable to load asset " + file + ": " + what);
}

bool Resources::IsSafePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  // The <= lets a trailing slash yield one last empty part: for "a/" the second round starts at 2,
  // equal to the size, and is refused.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

bool Resources::CheckPath(std::string_view path) {
  if (IsSafePath(path)) return true;
  log::Warning("Invalid asset path: " + std::string(path));
  return false;
}

std::string Resources::AssetFile(std::string_view path, std::string_view extension) {
  return files::Join(Paths::AssetDir(), std::string(path) + std::string(extension));
}

json::Json Resources::ReadJson(const std::string& file, const std::string& name) {
  if (auto doc = Preload::Take<json::Json>(file)) return std::move(*doc);
  return json::Parse(files::ReadText(file), name);
}

template <>
std::shared_ptr<NodeTemplate> Resources::Load<NodeTemplate>(std::string_view path) {
  if (!CheckPath(path)) return nullptr;
  return LoadCached<NodeTemplate>(path, AssetFile(path, ".node.json"), [](const std::string& file, std::string) {
    return NodeTemplate::FromJson(ReadJson(file, files::FileName(file)));
  });
}

size_t Resources::UnloadUnusedAssets() {
  // Templates hold meshes and materials, materials hold textures: release
  // until a pass frees nothing more.
  size_t total = 0;
  // If textures, materials and templates enlisted in that order, a chain of one each takes three
  // passes, a fourth finds nothing, and the result is 3.
  for (;;) {
    size_t n = 0;
    for (CacheBase* cache : Caches()) n += cache->ReleaseUnused();
    if (n == 0) return total;
    total += n;
  }
}

size_t Resources::LoadedCount() {
  size_t n = 0;
  for (const CacheBase* cache : Caches()) n += cache->Size();
  return n;
}

void Resources::Clear() {
  for (CacheBase* cache : Caches()) cache->Clear();
}

}  // namespace engine
