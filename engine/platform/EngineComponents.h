// Every component type of the engine registered in one call: the graphics,
// interface, audio and physics layers' (see their *Components.h). Programs
// call it once at start-up, before a scene or node template is read.
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace engine
