// The stored set-up of one light. Plain data: members in declared order, which
// is also their order in slime files. Default-constructed = all zero, as a
// record decoded from a file that lacks every member.
#pragma once

#include "data/LightKind.h"
#include "data/SerializableColor.h"
#include "data/SerializableQuaternion.h"
#include "data/SerializableVector3.h"

namespace engine {
class Light;
}  // namespace engine

namespace slimetoy {

struct LightData {
  bool isActive = false;                      // the light node's own active flag; captured, never applied
  LightKind lightType = LightKind::Spot;      // kind of the captured light
  float lightIntensity = 0;
  SerializableColor lightColor;
  SerializableVector3 lightLocalPos;          // local position of the light's node
  SerializableQuaternion lightLocalRotation;  // local rotation of the light's node

  // --- Capture and apply on engine lights (data/LightDataApply.cpp) ---
  LightData() = default;
  // Captures `light` and its node; null leaves every member at its zero value.
  explicit LightData(const engine::Light* light);
  // Sets colour, node position and rotation, and the intensity, adapted when
  // the stored kind differs from the light's. Null is ignored.
  void Apply(engine::Light* light) const;
  // --- end of capture and apply ---

  bool operator==(const LightData&) const = default;
};

}  // namespace slimetoy
