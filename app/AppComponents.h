// The toy's own component types scene files may declare (GameManager, the
// start-up components, the hint, the workshop and gallery owners, the advert
// manager, and through RegisterWidgetComponents the widgets of ui/), beside
// the engine's (engine::RegisterEngineComponents). Settings per type are
// listed in app/README.md and ui/README.md.
#pragma once

#include "app/AppOptions.h"

namespace engine {
class ComponentRegistry;
}

namespace slimetoy {

// Registers them with `registry` (again: replaces them). Every GameManager
// and AdManager made from then on gets a copy of `options`.
void RegisterAppComponents(engine::ComponentRegistry& registry, const AppOptions& options = {});

}  // namespace slimetoy
