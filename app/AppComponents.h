// The component types scene files may declare beyond the engine's built-in
// ones: the toy's own (GameManager, the start-up components, the hint, the
// workshop and gallery owners) and engine components without a factory of
// their own yet (AudioSource, BoxCollider2D). Settings per type are listed
// in app/README.md.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace slimetoy {

// Registers them with `registry` (idempotent).
void RegisterAppComponents(engine::ComponentRegistry& registry);

}  // namespace slimetoy
