// Capture of an engine light into a LightData record and the way back, with
// the intensity adapted between point and directional lights.
#include <algorithm>

#include "data/LightData.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/gfx/Light.h"

namespace slimetoy {

LightData::LightData(const engine::Light* light) {
  if (!light) return;
  const engine::SceneNode& node = light->Node();
  isActive = node.ActiveSelf();
  lightType = static_cast<LightKind>(light->type);
  lightIntensity = light->intensity;
  lightColor = light->color;
  lightLocalPos = node.LocalPosition();
  lightLocalRotation = node.LocalRotation();
}

// Moves the light first and works out the intensity last, because the conversions between point
// and directional lights read the node's position after the stored one is set.
void LightData::Apply(engine::Light* light) const {
  if (!light) return;
  engine::SceneNode& node = light->Node();
  light->color = lightColor.ToRgba();
  node.SetLocalPosition(lightLocalPos.ToVec3());
  node.SetLocalRotation(lightLocalRotation.ToQuat());

  const LightKind target = static_cast<LightKind>(light->type);
  float intensity = lightIntensity;
  if (lightType == target) {
    intensity = lightIntensity;
  } else if (lightType == LightKind::Point && target == LightKind::Directional) {
    // Rotation does not change how a point light shines, but it aims a directional one, so an
    // unrotated record gets a slight tilt here.
    if (lightLocalRotation.ToQuat() == engine::Quat::Identity())
      node.SetLocalRotation(engine::Quat::Euler(10.0f, -8.0f, 0.0f));
    float d = node.Position().Magnitude();
    // A farther point light gives a weaker directional one: intensity 1 at distance 5 gives 0.8,
    // at distance 1 the result 4 is cut to 1.7, and at distance 20 the result 0.2 is raised to
    // 0.5.
    intensity = engine::mathf::Clamp(lightIntensity * 4.0f / std::max(d, 0.1f), 0.5f, 1.7f);
  } else if (lightType == LightKind::Directional && target == LightKind::Point) {
    float d = node.Position().Magnitude();
    intensity = std::max(0.5f, lightIntensity * std::min(d, 0.1f) * 0.25f);
  } else {
    // After the message the stored intensity is used unchanged; colour, position and rotation are
    // already set.
    engine::log::Error("Unsupported light types: (lightType=" + ToString(lightType) +
                       ", l.type=" + ToString(target));
  }
  light->intensity = intensity;
}

}  // namespace slimetoy
