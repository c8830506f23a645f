// Finger: one touch as the touch layer reports it. Screen positions are
// pixels from the bottom-left corner (as Camera uses them). FingerInput owns
// the fingers of real and scripted touches; other code may own fingers of its
// own (a synthetic finger) and write these fields directly.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class ScreenProjection;

struct Finger {
  int index = 0;                // unique among the active fingers
  bool set = false;             // touching in this frame
  bool lastSet = false;         // touching in the previous frame
  float age = 0;                // seconds since it went down (unscaled)
  Vec2 startScreenPosition;     // where it went down
  Vec2 lastScreenPosition;      // position in the previous frame
  Vec2 screenPosition;          // position in this frame
  float totalMovement = 0;      // screen distance travelled since down, pixels
  bool startedOverInterface = false;  // went down on an interface element

  bool Down() const { return set && !lastSet; }  // went down this frame
  bool Up() const { return !set && lastSet; }    // lifted this frame

  // World point `distance` in front of `camera` (a Camera; the main camera
  // when null) under the current / last / start screen position.
  // InvalidOperationError when there is no camera.
  Vec3 GetWorldPosition(float distance, const ScreenProjection* camera = nullptr) const;
  Vec3 GetLastWorldPosition(float distance, const ScreenProjection* camera = nullptr) const;
  Vec3 GetStartWorldPosition(float distance, const ScreenProjection* camera = nullptr) const;
};

}  // namespace engine
