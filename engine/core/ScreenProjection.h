// ScreenProjection: what turns a screen point (pixels from the bottom-left
// corner, z = distance in front) into a world point. The graphics layer's
// Camera is one; layers below it (the touch layer) convert through this and
// need no renderer.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class ScreenProjection {
 public:
  virtual Vec3 ScreenToWorldPoint(Vec3 screen) const = 0;

  // The main camera, or null when there is none (or no graphics layer runs).
  static const ScreenProjection* Main();
  // How Main() finds it; the graphics layer sets this when a camera is enabled.
  using MainFinder = const ScreenProjection* (*)();
  static void SetMainFinder(MainFinder finder);

 protected:
  ScreenProjection() = default;
  ScreenProjection(const ScreenProjection&) = default;
  ScreenProjection& operator=(const ScreenProjection&) = default;
  ~ScreenProjection() = default;
};

}  // namespace engine
