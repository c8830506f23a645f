// Capture of the live slime into a MainData record and the way back.
#include "data/ChildElement.h"
#include "data/MainData.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "sim/SlimeSimulation.h"

namespace slimetoy {
namespace {

// A parameter between the live slime and the record: colours are stored as
// SerializableColor, everything else as it is.
template <class T>
T FromRecord(const T& v) {
  return v;
}
engine::Rgba FromRecord(const SerializableColor& c) { return c.ToRgba(); }

// Every slime parameter has a record member of its name (a parameter slime
// files are not to carry needs one all the same: the file format is fixed).
#define SLIMETOY_RECORD_HAS_MEMBER(type, name, start) \
  static_assert(requires(MainData& r) { r.name; }, "MainData has no member for the slime parameter " #name);
SLIMETOY_SLIME_PARAMETERS(SLIMETOY_RECORD_HAS_MEMBER)
#undef SLIMETOY_RECORD_HAS_MEMBER

}  // namespace

MainData::MainData(SlimeSimulation& slime) {
  // Start values of a captured record.
  isFixedDuringSwipe = true;
  fingerRadius = 1;
  fingerStrength = 1;
  decoData.emplace();

  // Every parameter of the table (sim/SlimeParameters.h) into the member of its name.
#define SLIMETOY_CAPTURE_PARAMETER(type, name, start) this->name = slime.parameters.name;
  SLIMETOY_SLIME_PARAMETERS(SLIMETOY_CAPTURE_PARAMETER)
#undef SLIMETOY_CAPTURE_PARAMETER

  // The slime's (directional) light.
  if (slime.slimelight) lightData = LightData(slime.slimelight);

  // Materials of the slime's mesh: the instance of the first, the second as it is.
  if (auto* renderer = slime.Node().GetComponent<engine::MeshRenderer>()) {
    slimeMat1 = MaterialData(renderer->material().get());
    if (renderer->materials.size() >= 2) slimeMat2 = MaterialData(renderer->materials[1].get());
  }

  // Decoration sets.
  if (slime.childData) {
    decoData->reserve(slime.childData->size());
    for (const ChildElement& set : *slime.childData) decoData->emplace_back(ChildElementData(set));
  }
}

void MainData::Apply(SlimeSimulation& slime) const {
  // Every parameter from the member of its name; a sound decay of 0 (files
  // without that member) gets the usual rate.
#define SLIMETOY_APPLY_PARAMETER(type, name, start) slime.parameters.name = FromRecord(this->name);
  SLIMETOY_SLIME_PARAMETERS(SLIMETOY_APPLY_PARAMETER)
#undef SLIMETOY_APPLY_PARAMETER
  if (movementSoundDecayDuration == 0.0f) slime.parameters.movementSoundDecayDuration = 0.8f;

  // Every light of the slime takes the stored set-up, adapted to its kind.
  if (lightData) {
    lightData->Apply(slime.PointLight);
    lightData->Apply(slime.DirectionalLight);
    lightData->Apply(slime.childLight);
  }

  // The mesh's material list: one entry, or two with slimeMat2.
  if (auto* renderer = slime.Node().GetComponent<engine::MeshRenderer>()) {
    std::vector<std::shared_ptr<engine::Material>> list(slimeMat2 ? 2 : 1);
    list[0] = slimeMat1 ? slimeMat1->GetMaterial() : nullptr;
    if (slimeMat2) list[1] = slimeMat2->GetMaterial();
    renderer->materials = std::move(list);
  }

  // The decoration sets replace the old ones, and the surface is rebuilt with
  // everything above.
  ApplyChildren(slime, true);
  slime.Init();
}

void MainData::ApplyChildren(Slime& slime, bool reset) const {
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

void MainData::ApplyChildrenTemp(Slime& slime) const {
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

std::vector<std::string> MainData::MembersNamingNoParameter(std::span<const std::string_view> memberNames) {
  std::vector<std::string> out;
  for (std::string_view name : memberNames) {
    if (IsParameterName(name)) continue;
    bool other = false;
    for (std::string_view known : kNonParameterMembers) other = other || known == name;
    if (!other) out.emplace_back(name);
  }
  return out;
}

void MainData::SetKeyword(engine::Material& material, const std::string& keyword, bool isEnabled) {
  MaterialData::SetKeyword(material, keyword, isEnabled);
}

}  // namespace slimetoy
