// The full description of one slime: physics and look parameters, light,
// materials and decoration sets. Plain data: members in declared order, which
// is also their order in slime files.
//
// Default-constructed = all zero, as a record decoded from a file that lacks
// every member (decoding runs no initialisers). Capturing a live slime starts
// instead from isFixedDuringSwipe = true, fingerRadius = 1, fingerStrength = 1
// and decoData = an empty list.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/ChildElementData.h"
#include "data/FlipProtectionLevel.h"
#include "data/LightData.h"
#include "data/LightKind.h"
#include "data/MaterialData.h"
#include "data/SerializableColor.h"
#include "data/SerializableQuaternion.h"
#include "data/SerializableVector3.h"
#include "data/SpecialEffect.h"

namespace engine {
class Material;
}  // namespace engine

namespace slimetoy {

class Slime;            // decoration sets applied to (data/MainDataApply.cpp)
class SlimeSimulation;  // captured from and applied to

struct MainData {
  SerializableColor ambientLightColor;
  SpecialEffect specialEffect = SpecialEffect::None;
  bool overrideTextureHue = false;
  float textureHue = 0;  // not captured, not applied
  SerializableColor textureOverrideColor;
  bool applyInitialForces = false;
  float refractionLevel = 0;
  float velocityDecay = 0;
  float stretchFactor = 0;
  float tightnessFactor = 0;
  float physicsSpeed = 0;
  float materialStickiness = 0;
  float pokeEffect = 0;
  float relativeMovementConstraint = 0;
  float fingerPressStrength = 0;
  bool isFixedDuringSwipe = false;
  FlipProtectionLevel flipProtectionLevel = FlipProtectionLevel::None;
  float fingerRadius = 0;
  float fingerStrength = 0;
  bool isStickyBubble = false;
  float bubbleFrequency = 0;
  float movementSoundDecayDuration = 0;  // 0 (older files) is applied as 0.8
  std::optional<LightData> lightData;
  // Legacy members: kept in the record and the file at their zero value.
  bool hasLightData = false;
  LightKind lightType = LightKind::Spot;
  float lightIntensity = 0;
  SerializableColor lightColor;
  SerializableVector3 lightLocalPos;
  SerializableQuaternion lightLocalRotation;
  std::optional<std::string> childObject;
  MaterialDataArray childMaterials;
  int32_t childCount = 0;
  bool allowChild3dRotation = false;
  bool allowChildStretch = false;
  float childScale = 0;
  float childHeight = 0;
  // End of the legacy members.
  std::optional<MaterialData> slimeMat1;
  std::optional<MaterialData> slimeMat2;  // only when the mesh has at least two materials
  ChildElementDataList decoData;          // the decoration sets, in order

  // Sum of childCount over decoData (null entries count 0; wraps like int32).
  int32_t ChildCount() const {
    uint32_t sum = 0;
    if (decoData)
      for (const auto& e : *decoData)
        if (e) sum += static_cast<uint32_t>(e->childCount);
    return static_cast<int32_t>(sum);
  }

  // --- Capture and apply on the live slime (data/MainDataApply.cpp) ---
  MainData() = default;
  // Captures `slime`'s parameters, light, materials and decoration sets.
  explicit MainData(SlimeSimulation& slime);
  // Makes `slime` match this record and rebuilds its surface (SlimeSimulation::Init).
  void Apply(SlimeSimulation& slime) const;
  // Turns decoData into `slime`'s decoration sets; `reset` starts from none.
  void ApplyChildren(Slime& slime, bool reset) const;
  // Puts the first decoration set into `slime`'s current decoration slot.
  void ApplyChildrenTemp(Slime& slime) const;
  // As MaterialData::SetKeyword.
  static void SetKeyword(engine::Material& material, const std::string& keyword, bool isEnabled);
  // --- end of capture and apply ---

  // The members that carry no slime parameter; every other member is named
  // as the parameter it carries (sim/SlimeParameters.h).
  static constexpr std::array<std::string_view, 18> kNonParameterMembers{
      "textureHue",    "lightData",     "hasLightData",         "lightType",         "lightIntensity",
      "lightColor",    "lightLocalPos", "lightLocalRotation",   "childObject",       "childMaterials",
      "childCount",    "allowChild3dRotation", "allowChildStretch", "childScale",   "childHeight",
      "slimeMat1",     "slimeMat2",     "decoData"};
  // Of `memberNames` (a record's member names), those that name neither a
  // slime parameter nor one of kNonParameterMembers: a misspelt parameter.
  static std::vector<std::string> MembersNamingNoParameter(std::span<const std::string_view> memberNames);

  bool operator==(const MainData&) const = default;
};

}  // namespace slimetoy
