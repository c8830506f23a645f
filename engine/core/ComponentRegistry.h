// ComponentRegistry: component type name -> factory that adds the component
// to a node and configures it from a JSON object ({"type": "MeshRenderer",
// ...settings}). Node templates and scene files build their components through
// it, so a component type becomes loadable by registering it once.
//
// It starts empty. Each engine layer registers its own components
// (RegisterGfxComponents, ui::RegisterUiComponents, RegisterAudioComponents,
// RegisterPhysicsComponents; RegisterEngineComponents in engine/platform does
// all of them) and the toy its own, once at start-up.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/SceneNode.h"

namespace engine {

class ComponentRegistry {
 public:
  // Adds the component to `node` and applies the settings of `json` (the
  // whole component object, "type" included). Throws FormatError for a
  // setting of the wrong shape; unknown settings are ignored.
  using Factory = std::function<Component&(SceneNode& node, const nlohmann::json& json)>;

  // The registry every loader uses.
  static ComponentRegistry& Instance();

  // Registers or replaces the factory for `typeName`.
  void Register(std::string typeName, Factory factory);
  bool Contains(std::string_view typeName) const;
  // Type names in alphabetical order.
  std::vector<std::string> TypeNames() const;

  // Builds one component from its JSON object. FormatError when "type" is
  // missing or not registered, or the factory rejects a setting.
  Component& Create(SceneNode& node, const nlohmann::json& json) const;

  // "enabled" and "order" of `json` applied to `component` (see AddConfigured).
  static void ApplyCommonSettings(Component& component, const nlohmann::json& json);

 private:
  ComponentRegistry() = default;
  std::map<std::string, Factory, std::less<>> factories_;
};

// For factories: adds a T to `node` with the settings every component has,
// "enabled" (bool, default true) and "order" (int, the call order).
template <class T>
T& AddConfigured(SceneNode& node, const nlohmann::json& json) {
  T& c = node.AddComponent<T>();
  ComponentRegistry::ApplyCommonSettings(c, json);
  return c;
}

}  // namespace engine
