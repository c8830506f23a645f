// Screen tests of CommonUtils: where a world point falls on the main camera's
// picture and whether an interface element covers it there.
#include "engine/gfx/Camera.h"
#include "engine/ui/EventSystem.h"
#include "util/CommonUtils.h"

namespace slimetoy {

bool CommonUtils::IsWorldVectorInScreen(engine::Vec3 v) {
  const engine::Camera* cam = engine::Camera::Main();
  if (!cam) return false;  // nothing is on screen without a camera
  const engine::Vec3 vp = cam->WorldToViewportPoint(v);
  return vp.x >= 0.0f && vp.x <= 1.0f && vp.y >= 0.0f && vp.y <= 1.0f;
}

bool CommonUtils::IsWorldVectorOverGUI(engine::Vec3 v) {
  const engine::ui::EventSystem* es = engine::ui::EventSystem::current();
  if (!es) return false;
  const engine::Camera* cam = engine::Camera::Main();
  if (!cam) return false;
  const engine::Vec3 s = cam->WorldToScreenPoint(v);
  return es->RaycastAny({s.x, s.y});
}

}  // namespace slimetoy
