/*
 * Builds scene components from JSON by finding the object's "type" in a name-to-factory map and
 * passing the whole object on, so a name must be registered before a Create that uses it.
 */
#include "engine/core/ComponentRegistry.h"

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Errors.h"
#include "engine/core/JsonValues.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Register(std::string typeName, Factory factory) {
  factories_[std::move(typeName)] = std::move(factory);
}

bool ComponentRegistry::Contains(std::string_view typeName) const {
  // The map's std::less<> comparator lets a string_view be looked up without building a
  // std::string.
  return factories_.find(typeName) != factories_.end();
}

std::vector<std::string> ComponentRegistry::TypeNames() const {
  std::vector<std::string> names;
  for (const auto& [name, factory] : factories_) names.push_back(name);
  return names;
}

Component& ComponentRegistry::Create(SceneNode& node, const nlohmann::json& json) const {
  if (!json.is_object()) throw FormatError("component: expected an object with a \"type\"");
  auto type = json.find("type");
  if (type == json.end() || !type->is_string()) throw FormatError("component: missing \"type\"");
  const std::string& name = type->get_ref<const std::string&>();
  auto it = factories_.find(name);
  if (it == factories_.end()) throw FormatError("component: unknown type \"" + name + "\"");
  try {
    return it->second(node, json);
  } catch (const FormatError& e) {
    // Puts the type name in front of the factory's message; exceptions of other types pass through
    // unchanged.
    throw FormatError(name + ": " + e.what());
  }
}

void ComponentRegistry::ApplyCommonSettings(Component& component, const nlohmann::json& json) {
  component.SetEnabled(json::GetBool(json, "enabled", true));
  // Without "order", SetOrder is not called and the component keeps the order it already has.
  if (json.contains("order")) component.SetOrder(json::GetInt(json, "order", 0));
}

}  // namespace engine
