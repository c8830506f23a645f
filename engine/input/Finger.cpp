/*
 * Turns a finger's stored screen points into world points. The three getters differ only in the
 * position they hand to ToWorld, which settles the camera and does the conversion.
 */
#include "engine/input/Finger.h"

#include "engine/core/Errors.h"
#include "engine/core/ScreenProjection.h"

namespace engine {
namespace {

Vec3 ToWorld(Vec2 screen, float distance, const ScreenProjection* camera) {
  // Looked up on each call and not kept, so a null camera means whichever one is main at that
  // moment.
  if (!camera) camera = ScreenProjection::Main();
  if (!camera) throw InvalidOperationError("Finger: no main camera to convert a screen point to the world");
  return camera->ScreenToWorldPoint({screen.x, screen.y, distance});
}

}  // namespace

Vec3 Finger::GetWorldPosition(float distance, const ScreenProjection* camera) const {
  return ToWorld(screenPosition, distance, camera);
}
Vec3 Finger::GetLastWorldPosition(float distance, const ScreenProjection* camera) const {
  return ToWorld(lastScreenPosition, distance, camera);
}
Vec3 Finger::GetStartWorldPosition(float distance, const ScreenProjection* camera) const {
  return ToWorld(startScreenPosition, distance, camera);
}

}  // namespace engine
