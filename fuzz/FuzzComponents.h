// The engine components the node and scene targets build: the graphics and
// interface layers' (sounds and colliders stay out, so a fuzzed file never
// reads sound files).
#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/gfx/GfxComponents.h"
#include "engine/ui/UiComponents.h"

namespace fuzzsupport {

inline void RegisterNodeComponents() {
  engine::RegisterGfxComponents(engine::ComponentRegistry::Instance());
  engine::ui::RegisterUiComponents(engine::ComponentRegistry::Instance());
}

}  // namespace fuzzsupport
