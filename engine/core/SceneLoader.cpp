/*
 * Turns scene files into node trees and lists them with SceneManager. RegisterAll settles the
 * order and calls Register for each name; the loader stored there calls LoadFile, which obtains
 * the document and hands it to Build. Errors in the document surface as FormatError, and LoadFile
 * puts the path in front.
 */
#include "engine/core/SceneLoader.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValues.h"
#include "engine/core/NodeFile.h"
#include "engine/core/Preload.h"
#include "engine/core/RenderSettings.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine {
namespace {

constexpr std::string_view kSuffix = ".scene.json";

void ApplyRenderSettings(const json::Json& settings) {
  if (!settings.is_object()) throw FormatError("renderSettings: expected an object");
  for (const auto& [key, value] : settings.items()) {
    if (key == "ambientLight") RenderSettings::ambientLight = json::ToRgba(value, "renderSettings.ambientLight");
    else throw FormatError("renderSettings: unknown setting \"" + key + "\"");
  }
}

}  // namespace

std::string SceneLoader::PathOf(std::string_view name) {
  // Any slash is refused, so scenes cannot sit in subfolders. "Menu" gives
  // "Scenes/Menu.scene.json" under the asset folder.
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." || name == "..")
    throw ArgumentError("Not a scene name: \"" + std::string(name) + "\"");
  return files::Join(files::Join(Paths::AssetDir(), "Scenes"), std::string(name) + std::string(kSuffix));
}

void SceneLoader::Build(Scene& scene, const json::Json& doc) {
  if (!doc.is_object()) throw FormatError("expected an object with \"nodes\"");
  // Unknown keys are rejected before the first node is built, so a misspelt key is reported
  // instead of ignored.
  for (const auto& [key, value] : doc.items())
    if (key != "nodes" && key != "renderSettings") throw FormatError("unknown key \"" + key + "\"");
  auto nodes = doc.find("nodes");
  if (nodes == doc.end() || !nodes->is_array()) throw FormatError("\"nodes\" must be a list of nodes");

  std::vector<SceneNode*> built;
  try {
    for (const json::Json& node : *nodes) built.push_back(&BuildNode(scene, node));
    // Applied after the nodes, so a node that fails to build leaves the current ambient light
    // unchanged.
    if (auto rs = doc.find("renderSettings"); rs != doc.end()) ApplyRenderSettings(*rs);
  } catch (...) {
    // DiscardNew rather than Destroy: the roots go at once, and it also works inside a frame
    // because their components are new.
    for (SceneNode* root : built) scene.DiscardNew(root);
    throw;
  }
}

void SceneLoader::LoadFile(Scene& scene, const std::string& path) {
  try {
    // Parsed already when the scene loads in the background.
    std::shared_ptr<json::Json> doc = Preload::Take<json::Json>(path);
    // Only FormatError is caught here; a failure to read the file passes through unchanged.
    Build(scene, doc ? *doc : json::Parse(files::ReadText(path), "scene"));
  } catch (const FormatError& e) {
    throw FormatError(path + ": " + e.what());
  }
}

int SceneLoader::Register(const std::string& name) {
  std::string path = PathOf(name);
  if (!files::Exists(path)) throw FileNotFoundError("No scene file " + path);
  // A background load reads the file and the assets it names on a worker.
  return SceneManager::RegisterScene(name, [path](Scene& scene) { LoadFile(scene, path); }, {path});
}

std::vector<std::string> SceneLoader::Available() {
  std::vector<std::string> names;
  for (const std::string& file : files::ListFiles(files::Join(Paths::AssetDir(), "Scenes"))) {
    // The strict > leaves out a file named just ".scene.json", whose scene name would be empty.
    // "Menu.scene.json" has 15 characters, the suffix 11, so the first 4 are kept.
    if (file.size() > kSuffix.size() && file.compare(file.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
      names.push_back(file.substr(0, file.size() - kSuffix.size()));
  }
  return names;  // ListFiles sorts
}

std::vector<std::string> SceneLoader::RegisterAll(std::span<const std::string> first) {
  std::vector<std::string> available = Available();
  std::vector<std::string> order;
  // Requested names without a file are dropped silently and repeats count once: first {Menu, Gone,
  // Menu} with files Arena and Menu gives Menu, Arena.
  for (const std::string& name : first)
    if (std::find(available.begin(), available.end(), name) != available.end() &&
        std::find(order.begin(), order.end(), name) == order.end())
      order.push_back(name);
  for (const std::string& name : available)
    if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
  for (const std::string& name : order) Register(name);
  return order;
}

}  // namespace engine
