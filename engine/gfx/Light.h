// Light: a light source on its node. The renderer uses the first enabled
// directional light (shining along the node's +z) and the first point light,
// plus RenderSettings::ambientLight.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Numeric values are stored in slime files: keep them.
enum class LightType { Spot = 0, Directional = 1, Point = 2, Area = 3, Disc = 4 };

// "Spot", "Directional", ... (the enumeration's names).
const char* LightTypeName(LightType t);

class Light : public CloneableComponent<Light> {
 public:
  Light() = default;
  Light(const Light& o);
  ~Light() override;

  LightType type = LightType::Point;
  Rgba color = Rgba::White();
  float intensity = 1.0f;
  float range = 10.0f;      // point and spot lights: reach in world units
  float spotAngle = 30.0f;  // spot lights: full cone angle, degrees

  // Every enabled light on an active node, in the order they were enabled.
  static const std::vector<Light*>& AllLights();

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Unregister();
};

}  // namespace engine
