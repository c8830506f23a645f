// Tests of node lifetime need a new node at the address of a freed one.
#pragma once

#include <string>

#include "engine/core/Scene.h"

namespace testsupport {

// Creates nodes named `name` in `scene` (between frames) until one lands at
// `address`, freeing the others; null when the allocator never hands that
// block out again (as under a sanitizer's quarantine).
inline engine::SceneNode* NodeAtFreedAddress(engine::Scene& scene, const void* address, const std::string& name) {
  for (int i = 0; i < (1 << 20); ++i) {
    engine::SceneNode& n = scene.CreateNode(name);
    if (&n == address) return &n;
    scene.Destroy(&n);
    scene.FlushDestroyed();
  }
  return nullptr;
}

}  // namespace testsupport
