// Scene-file factory of BoxCollider2D (every component also takes "enabled"
// and "order"):
//   BoxCollider2D  "offset": [x, y], "size": [w, h] (local units)
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
