/*
 * Hands one registry to each layer's registration function in turn; a further layer's components
 * would need their own call here.
 */
#include "engine/platform/EngineComponents.h"

#include "engine/audio/AudioComponents.h"
#include "engine/gfx/GfxComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/ui/UiComponents.h"

namespace engine {

void RegisterEngineComponents(ComponentRegistry& registry) {
  RegisterGfxComponents(registry);
  ui::RegisterUiComponents(registry);
  RegisterAudioComponents(registry);
  RegisterPhysicsComponents(registry);
}

}  // namespace engine
