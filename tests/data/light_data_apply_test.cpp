/*
 * Checks how a stored light record is applied to a live light and captured from one. Applying
 * copies colour, position and rotation to the light and its node, while the intensity is converted
 * when the stored kind and the live type differ. That conversion uses the distance of the node
 * from the origin, so position and expected intensity belong together in the test table.
 */
#include <gtest/gtest.h>

#include "data/LightData.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Light.h"

using namespace engine;
using namespace slimetoy;

namespace {

TEST(LightDataTest, IntensityIsAdaptedBetweenLightKinds) {
  struct Case {
    LightKind stored;
    LightType target;
    float intensity;
    Vec3 position;  // of the target light's node after apply
    // Point to directional multiplies by 4 / distance and keeps the result within 0.5 to 1.7. At
    // the origin the distance counts as 0.1, so 0.1 * 4 / 0.1 = 4 becomes 1.7. Directional to
    // point multiplies by min(distance, 0.1) * 0.25, with 0.5 as the lowest result.
    float expected;
  } cases[] = {
      {LightKind::Directional, LightType::Directional, 1.3f, {0, 0, -4}, 1.3f},
      {LightKind::Point, LightType::Point, 0.7f, {0, 0, -4}, 0.7f},
      {LightKind::Point, LightType::Directional, 1.0f, {0, 0, -4}, 1.0f},   // 4 / 4
      {LightKind::Point, LightType::Directional, 1.0f, {0, 0, -1}, 1.7f},   // 4 / 1, clamped
      {LightKind::Point, LightType::Directional, 1.0f, {0, 0, -20}, 0.5f},  // 0.2, clamped
      {LightKind::Point, LightType::Directional, 0.1f, {0, 0, 0}, 1.7f},    // distance taken as 0.1
      {LightKind::Directional, LightType::Point, 1.0f, {0, 0, -4}, 0.5f},   // 0.025 is below 0.5
      {LightKind::Directional, LightType::Point, 100.0f, {0, 3, -4}, 2.5f}, // 100 * 0.1 * 0.25
  };
  for (const Case& c : cases) {
    Scene scene;
    SceneNode& node = scene.CreateNode("Light");
    Light& light = node.AddComponent<Light>();
    light.type = c.target;
    LightData d;
    d.lightType = c.stored;
    d.lightIntensity = c.intensity;
    d.lightColor = {1, 0.5f, 0.25f, 1};
    d.lightLocalPos = c.position;
    d.lightLocalRotation = Quat::Euler(30, 0, 0);
    d.Apply(&light);
    EXPECT_FLOAT_EQ(light.intensity, c.expected) << ToString(c.stored) << " -> " << LightTypeName(c.target);
    EXPECT_EQ(light.color, Rgba(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(node.LocalPosition(), c.position);
    // A rotation that is not the identity is kept, also when a point record meets a directional
    // light.
    EXPECT_EQ(node.LocalRotation(), Quat::Euler(30, 0, 0));
  }
}

TEST(LightDataTest, PointRecordOnDirectionalLightTurnsAnUnrotatedLight) {
  Scene scene;
  SceneNode& node = scene.CreateNode("Light");
  Light& light = node.AddComponent<Light>();
  light.type = LightType::Directional;
  LightData d;
  d.lightType = LightKind::Point;
  d.lightIntensity = 1;
  d.lightLocalRotation = Quat::Identity();
  d.Apply(&light);
  // A point record may hold no useful direction, so the identity is replaced by a fixed tilt.
  EXPECT_EQ(node.LocalRotation(), Quat::Euler(10, -8, 0));
}

TEST(LightDataTest, UnsupportedPairsLogAndKeepTheStoredIntensity) {
  Scene scene;
  SceneNode& node = scene.CreateNode("Light");
  Light& light = node.AddComponent<Light>();
  light.type = LightType::Point;
  LightData d;
  d.lightType = LightKind::Spot;
  d.lightIntensity = 0.9f;
  LogCapture log;
  d.Apply(&light);
  // With no rule for this pair the stored number is used unconverted, after the error is logged.
  EXPECT_FLOAT_EQ(light.intensity, 0.9f);
  EXPECT_EQ(log.Count(LogLevel::Error, "Unsupported light types: (lightType=Spot, l.type=Point"), 1);
  d.Apply(nullptr);  // no light: nothing happens
}

TEST(LightDataTest, CaptureTakesTheLightAndItsNode) {
  Scene scene;
  SceneNode& node = scene.CreateNode("Light");
  node.SetLocalPosition({1, 2, 3});
  node.SetLocalRotation(Quat::Euler(0, 45, 0));
  Light& light = node.AddComponent<Light>();
  light.type = LightType::Directional;
  light.intensity = 1.25f;
  light.color = {0.5f, 0.6f, 0.7f, 1};
  // The active flag belongs to the node, not the light, and the capture has to read it from there.
  node.SetActive(false);
  LightData d(&light);
  EXPECT_FALSE(d.isActive);
  EXPECT_EQ(d.lightType, LightKind::Directional);
  EXPECT_EQ(d.lightIntensity, 1.25f);
  EXPECT_EQ(d.lightColor, SerializableColor(0.5f, 0.6f, 0.7f, 1));
  EXPECT_EQ(d.lightLocalPos, SerializableVector3(1, 2, 3));
  EXPECT_EQ(d.lightLocalRotation.ToQuat(), Quat::Euler(0, 45, 0));
}

}  // namespace
