/*
 * Keeps a non-owning pointer to the current renderer and clears it when that renderer is
 * destroyed.
 */
#include "engine/gfx/Renderer.h"

namespace engine {

namespace {
Renderer* gCurrent = nullptr;
}  // namespace

Renderer::~Renderer() {
  if (gCurrent == this) gCurrent = nullptr;
}

Renderer* Renderer::Current() { return gCurrent; }
void Renderer::SetCurrent(Renderer* renderer) { gCurrent = renderer; }

}  // namespace engine
