/*
 * Keeps the list of enabled cameras, picks the main one, and converts points between world,
 * viewport and screen. OnEnable and OnDisable maintain the shared registry that Main searches and
 * AllCameras exposes. Conversions between world and screen pass through viewport space, and in an
 * orthographic view they use the same OrthographicHalfHeight as the projection matrix, so both
 * agree on what is visible.
 */
#include "engine/gfx/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Screen.h"

namespace engine {

namespace {
// Holds plain pointers and owns nothing, so a camera must be taken out before it is freed; the
// destructor does this even if OnDisable never ran.
std::vector<Camera*>& Registry() {
  static std::vector<Camera*> cameras;
  return cameras;
}

// Keeps perspective divisions finite for points on the camera plane.
float SafeDepth(float z) {
  constexpr float kMin = 1e-7f;
  if (std::fabs(z) >= kMin) return z;
  return z < 0 ? -kMin : kMin;
}
}  // namespace

// Copies the settings but not the registration: the copy is listed once its own OnEnable runs. The
// render target is shared with the original, not duplicated.
Camera::Camera(const Camera& o)
    : CloneableComponent<Camera>(o), orthographic(o.orthographic), orthographicSize(o.orthographicSize),
      referenceScreen(o.referenceScreen),
      fillTaller(o.fillTaller),
      fieldOfView(o.fieldOfView), nearClipPlane(o.nearClipPlane), farClipPlane(o.farClipPlane),
      depth(o.depth), cullingMask(o.cullingMask), backgroundColor(o.backgroundColor),
      clearFlags(o.clearFlags), targetTexture(o.targetTexture) {}

Camera::~Camera() { Unregister(); }

void Camera::OnEnable() {
  if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
  // The touch layer converts screen points through the main camera.
  ScreenProjection::SetMainFinder([]() -> const ScreenProjection* { return Camera::Main(); });
}
void Camera::OnDisable() { Unregister(); }
void Camera::Unregister() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<Camera*>& Camera::AllCameras() { return Registry(); }

Camera* Camera::Main() {
  // Cameras of the active scene first; scenes made outside the scene manager
  // (tools, tests, headless runs) still find theirs.
  const Scene* active = &SceneManager::ActiveScene();
  Camera* other = nullptr;
  for (Camera* c : Registry()) {
    if (!c->IsActiveAndEnabled() || c->Node().Tag() != "MainCamera") continue;
    if (&c->Node().GetScene() == active) return c;
    if (!other) other = c;
  }
  return other;
}

int Camera::PixelWidth() const { return targetTexture ? targetTexture->Width() : Screen::Width(); }
int Camera::PixelHeight() const { return targetTexture ? targetTexture->Height() : Screen::Height(); }
float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

float Camera::OrthographicHalfHeight() const {
  const float refAspect = referenceScreen.y > 0 ? referenceScreen.x / referenceScreen.y : 0.0f;
  const float aspect = Aspect();
  if (!(refAspect > 0) || !std::isfinite(refAspect) || !(aspect > 0) || !std::isfinite(aspect)) return orthographicSize;
  if (fillTaller && aspect < refAspect) return orthographicSize;
  // The shorter side's half extent is h * min(aspect, 1); keep the reference's.
  return orthographicSize * std::min(refAspect, 1.0f) / std::min(aspect, 1.0f);
}

Mat4 Camera::WorldToCameraMatrix() const {
  // Inverts the node's placement: R^-1 * (x - p) equals R^-1 * x + t with t = -(R^-1 * p). The
  // node's scale plays no part.
  const Quat inv = Quat::Inverse(Node().Rotation());
  const Vec3 t = -(inv * Node().Position());
  Mat4 v = Mat4::TRS(t, inv, Vec3::One());
  // Our forward is +z; GL cameras look down -z.
  for (int c = 0; c < 4; ++c) v.m[c][2] = -v.m[c][2];
  return v;
}

Mat4 Camera::ProjectionMatrix() const {
  const float aspect = Aspect();
  if (orthographic) {
    const float h = OrthographicHalfHeight();
    return Mat4::Ortho(-h * aspect, h * aspect, -h, h, nearClipPlane, farClipPlane);
  }
  return Mat4::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

// In perspective the half height grows with depth: at 60 degrees and z = 10 it is about 5.77, so y
// = 5.77 maps to 1. Behind the camera z is negative and the picture is mirrored, so callers must
// check z.
Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Vec3 l = Quat::Inverse(Node().Rotation()) * (world - Node().Position());
  const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  const float halfH = orthographic ? OrthographicHalfHeight() : SafeDepth(l.z) * tanHalf;
  const float halfW = halfH * Aspect();
  return {l.x / halfW * 0.5f + 0.5f, l.y / halfH * 0.5f + 0.5f, l.z};
}

// Undoes WorldToViewportPoint at distance vp.z. In perspective a z of 0 makes both half sizes 0,
// so any viewport point lands on the camera's position.
Vec3 Camera::ViewportToWorldPoint(Vec3 vp) const {
  const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  const float halfH = orthographic ? OrthographicHalfHeight() : vp.z * tanHalf;
  const float halfW = halfH * Aspect();
  const Vec3 l{(vp.x * 2.0f - 1.0f) * halfW, (vp.y * 2.0f - 1.0f) * halfH, vp.z};
  return Node().Position() + Node().Rotation() * l;
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
  return {s.x / static_cast<float>(PixelWidth()), s.y / static_cast<float>(PixelHeight()), s.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
  return {v.x * static_cast<float>(PixelWidth()), v.y * static_cast<float>(PixelHeight()), v.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

}  // namespace engine
