// InitializationData: writes the first-launch preferences once per install
// (which shipped slimes and creation options are free from the start) and
// holds the creation workshop's option catalogue, read from the scene's
// settings. Runs its creation step right after Initialization.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "create/UIElement.h"
#include "engine/core/Component.h"

namespace slimetoy {

class InitializationData : public engine::Component {
 public:
  static InitializationData* Instance() { return instance; }

  // The catalogue, in button order. Filled once when the scene loads and not
  // resized afterwards, so pointers to entries stay valid for the scene's life.
  std::vector<UIElementProto> protos;
  std::vector<UIElementColor> protoColors;
  std::vector<UIElementDeco> decos;
  std::vector<UIElementDecoColor> decoColors;

  // Replaces the four lists with those of the component's scene settings
  // ({"protos": [...], "protoColors": [...], "decos": [...], "decoColors":
  // [...]}, each optional). FormatError naming the list, index and option
  // for an entry that is not an object, lacks a name, repeats a name, has a
  // member it does not know or a value of the wrong kind, or (decoration
  // colours) does not hold exactly three colours. On error nothing changes.
  void ReadCatalogue(const nlohmann::json& settings);
  // The settings of the first InitializationData component in a scene file
  // ({"nodes": [...]}) or node file, depth first; null when there is none.
  // For tools that read the catalogue without loading the scene.
  static const nlohmann::json* FindSettings(const nlohmann::json& sceneOrNode);

  void OnCreate() override;
  void OnDestroy() override;

 private:
  // Stores 1 under every first-launch unlock key and "FirstLaunch", then
  // writes the store; nothing when "FirstLaunch" exists.
  static void PlayerSettings();
  static inline InitializationData* instance = nullptr;
};

}  // namespace slimetoy
