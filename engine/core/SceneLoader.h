// SceneLoader: scenes as data. A scene file "Scenes/NAME.scene.json" of the
// asset folder lists the scene's root nodes in the node format of NodeFile.h
// (components built through the ComponentRegistry), plus optional settings:
//
//   {"renderSettings": {"ambientLight": [r, g, b, a]},
//    "nodes": [{"name": "MainCamera", "tag": "MainCamera", ...}, ...]}
//
// Registering a scene lists it with SceneManager under NAME; its loader reads
// the file each time the scene loads, so every load starts from the file.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Scene;

class SceneLoader {
 public:
  // Asset folder + "Scenes/" + name + ".scene.json". ArgumentError for a
  // name that is empty or would leave the folder ("/", "\", "..").
  static std::string PathOf(std::string_view name);

  // Builds the document's roots, in order, into `scene`. FormatError naming
  // the node path for a malformed document; then nothing of it stays behind.
  static void Build(Scene& scene, const nlohmann::json& document);
  // Reads and builds a scene file. FileNotFoundError when it is missing,
  // FormatError "<path>: <problem>" when it does not parse or build.
  static void LoadFile(Scene& scene, const std::string& path);

  // Lists `name` with SceneManager (loader: LoadFile(PathOf(name))) and returns
  // its build index. FileNotFoundError when the file does not exist.
  static int Register(const std::string& name);
  // Registers the scene files of the asset folder: the names in `first`, in
  // that order, then the others alphabetically. Returns the names registered.
  static std::vector<std::string> RegisterAll(std::span<const std::string> first = {});
  // Names of the scene files in the asset folder, alphabetically.
  static std::vector<std::string> Available();
};

}  // namespace engine
