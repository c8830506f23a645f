// The toy's own component types scene files may declare (GameManager, the
// start-up components, the hint, the workshop and gallery owners, the advert
// manager, and through RegisterWidgetComponents the widgets of ui/), beside
// the engine's (engine::RegisterEngineComponents). Settings per type are
// listed in app/README.md and ui/README.md.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace slimetoy {

// Registers them with `registry` (idempotent).
void RegisterAppComponents(engine::ComponentRegistry& registry);

}  // namespace slimetoy
