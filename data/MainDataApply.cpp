// Capture of the live slime into a MainData record and the way back.
#include "data/ChildElement.h"
#include "data/MainData.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "sim/SlimeSimulation.h"

namespace slimetoy {

MainData::MainData(SlimeSimulation& slime) {
  // 1. Start values of a captured record.
  isFixedDuringSwipe = true;
  fingerRadius = 1;
  fingerStrength = 1;
  decoData.emplace();

  // 2. Parameters.
  ambientLightColor = slime.ambientLightColor;
  specialEffect = slime.specialEffect;
  overrideTextureHue = slime.overrideTextureHue;
  textureOverrideColor = slime.textureOverrideColor;
  applyInitialForces = slime.applyInitialForces;
  refractionLevel = slime.refractionLevel;
  velocityDecay = slime.velocityDecay;
  stretchFactor = slime.stretchFactor;
  tightnessFactor = slime.tightnessFactor;
  physicsSpeed = slime.physicsSpeed;
  materialStickiness = slime.materialStickiness;
  pokeEffect = slime.pokeEffect;
  relativeMovementConstraint = slime.relativeMovementConstraint;
  isFixedDuringSwipe = slime.isFixedDuringSwipe;
  flipProtectionLevel = slime.flipProtectionLevel;
  fingerPressStrength = slime.fingerPressStrength;
  fingerRadius = slime.fingerRadius;
  fingerStrength = slime.fingerStrength;
  isStickyBubble = slime.isStickyBubble;
  bubbleFrequency = slime.bubbleFrequency;
  movementSoundDecayDuration = slime.movementSoundDecayDuration;

  // 3. The slime's (directional) light.
  if (slime.slimelight) lightData = LightData(slime.slimelight);

  // 4. Materials of the slime's mesh: the instance of the first, the second as it is.
  if (auto* renderer = slime.Node().GetComponent<engine::MeshRenderer>()) {
    slimeMat1 = MaterialData(renderer->material().get());
    if (renderer->materials.size() >= 2) slimeMat2 = MaterialData(renderer->materials[1].get());
  }

  // 5. Decoration sets.
  if (slime.childData) {
    decoData->reserve(slime.childData->size());
    for (const ChildElement& set : *slime.childData) decoData->emplace_back(ChildElementData(set));
  }
}

void MainData::Apply(SlimeSimulation& slime) const {
  // 1. Parameters; a decay of 0 (files without that member) gets the usual rate.
  slime.ambientLightColor = ambientLightColor.ToRgba();
  slime.specialEffect = specialEffect;
  slime.overrideTextureHue = overrideTextureHue;
  slime.textureOverrideColor = textureOverrideColor.ToRgba();
  slime.applyInitialForces = applyInitialForces;
  slime.refractionLevel = refractionLevel;
  slime.velocityDecay = velocityDecay;
  slime.stretchFactor = stretchFactor;
  slime.tightnessFactor = tightnessFactor;
  slime.physicsSpeed = physicsSpeed;
  slime.materialStickiness = materialStickiness;
  slime.pokeEffect = pokeEffect;
  slime.relativeMovementConstraint = relativeMovementConstraint;
  slime.isFixedDuringSwipe = isFixedDuringSwipe;
  slime.flipProtectionLevel = flipProtectionLevel;
  slime.fingerPressStrength = fingerPressStrength;
  slime.fingerRadius = fingerRadius;
  slime.fingerStrength = fingerStrength;
  slime.isStickyBubble = isStickyBubble;
  slime.bubbleFrequency = bubbleFrequency;
  slime.movementSoundDecayDuration = movementSoundDecayDuration == 0.0f ? 0.8f : movementSoundDecayDuration;

  // 2. Every light of the slime takes the stored set-up, adapted to its kind.
  if (lightData) {
    lightData->Apply(slime.PointLight);
    lightData->Apply(slime.DirectionalLight);
    lightData->Apply(slime.childLight);
  }

  // 3. The mesh's material list: one entry, or two with slimeMat2.
  if (auto* renderer = slime.Node().GetComponent<engine::MeshRenderer>()) {
    std::vector<std::shared_ptr<engine::Material>> list(slimeMat2 ? 2 : 1);
    list[0] = slimeMat1 ? slimeMat1->GetMaterial() : nullptr;
    if (slimeMat2) list[1] = slimeMat2->GetMaterial();
    renderer->materials = std::move(list);
  }

  // 4-5.
  ApplyChildren(slime, true);
  slime.Init();
}

void MainData::ApplyChildren(SlimeSimulation& slime, bool reset) const {
  if (reset) {
    slime.childData.emplace();
    slime.currentDecoIndex = 0;
  }
  if (!decoData) return;
  if (!slime.childData) slime.childData.emplace();
  for (const auto& set : *decoData) {
    // A null entry stays a set that creates nothing, so indexes still match.
    if (set)
      slime.childData->emplace_back(*set);
    else
      slime.childData->emplace_back();
  }
}

void MainData::ApplyChildrenTemp(SlimeSimulation& slime) const {
  if (!decoData || decoData->empty() || !decoData->front()) {
    engine::log::Warning("No decoration set to apply");
    return;
  }
  ChildElement set(*decoData->front());
  if (!slime.childData) slime.childData.emplace();
  auto& list = *slime.childData;
  if (static_cast<int>(list.size()) < slime.currentDecoIndex + 1)
    list.push_back(std::move(set));
  else
    list.back() = std::move(set);
}

void MainData::SetKeyword(engine::Material& material, const std::string& keyword, bool isEnabled) {
  MaterialData::SetKeyword(material, keyword, isEnabled);
}

}  // namespace slimetoy
