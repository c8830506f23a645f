// Camera: renders the layers of its culling mask from its node's position,
// looking along the node's +z with +y up and +x to the right (a camera at
// z = -10 with no rotation sees the origin). Screen points are pixels from
// the bottom-left corner, y up; viewport points run 0..1 across the picture;
// the z of both is the distance in front of the camera along its forward.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ScreenProjection.h"
#include "engine/gfx/RenderTexture.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };  // Skybox clears like SolidColor

class Camera : public CloneableComponent<Camera>, public ScreenProjection {
 public:
  Camera() = default;
  Camera(const Camera& o);
  ~Camera() override;

  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the visible height, world units (see referenceScreen)
  // The screen shape (pixels, or any units) orthographicSize is made for.
  // When set, other shapes keep that screen's view along their shorter side:
  // a landscape window shows across its height what the portrait reference
  // shows across its width. (0, 0): orthographicSize is the half-height on
  // every shape.
  Vec2 referenceScreen{0, 0};
  // With a reference screen: a shape taller than it keeps the reference's
  // height instead of its width, so a picture made to fill the reference
  // still fills a tall phone (its sides cropped) instead of leaving bands.
  bool fillTaller = false;
  float fieldOfView = 60.0f;      // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;             // cameras render in increasing depth
  uint32_t cullingMask = 0xFFFFFFFFu;  // bit n: layer n is drawn
  Rgba backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  // Renders into this target instead of the screen when set.
  std::shared_ptr<RenderTexture> targetTexture;

  // Size of the picture: the target's, else the screen's.
  int PixelWidth() const;
  int PixelHeight() const;
  float Aspect() const;
  // Half the visible height of an orthographic view in world units:
  // orthographicSize adapted to the picture's shape (referenceScreen).
  float OrthographicHalfHeight() const;

  // World to camera space (right-handed, looking down -z, as GL expects).
  Mat4 WorldToCameraMatrix() const;
  // GL clip space projection for the current aspect.
  Mat4 ProjectionMatrix() const;

  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const override;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;

  // The first enabled camera on an active node tagged "MainCamera" in the
  // active scene; failing that, in any scene; else null.
  static Camera* Main();
  // Every enabled camera on an active node, in the order they were enabled.
  static const std::vector<Camera*>& AllCameras();

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Unregister();
};

}  // namespace engine
