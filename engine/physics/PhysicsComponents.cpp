/*
 * Registers a factory that adds a BoxCollider2D to a node and fills its box from the scene file's
 * JSON.
 */
#include "engine/physics/PhysicsComponents.h"

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonValues.h"
#include "engine/core/SceneNode.h"
#include "engine/physics/BoxCollider2D.h"

namespace engine {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Register("BoxCollider2D", [](SceneNode& node, const json::Json& j) -> Component& {
    auto& c = AddConfigured<BoxCollider2D>(node, j);
    // The component's current value is passed as the fallback, so the defaults stay in
    // BoxCollider2D.
    c.offset = json::GetVec2(j, "offset", c.offset);
    c.size = json::GetVec2(j, "size", c.size);
    return c;
  });
}

}  // namespace engine
