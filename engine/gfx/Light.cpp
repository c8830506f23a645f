/*
 * Keeps the registry of enabled lights behind AllLights: OnEnable adds a raw pointer once, and
 * OnDisable and the destructor both take it out, so the list holds no destroyed light.
 */
#include "engine/gfx/Light.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<Light*>& Registry() {
  static std::vector<Light*> lights;
  return lights;
}
}  // namespace

const char* LightTypeName(LightType t) {
  switch (t) {
    case LightType::Spot: return "Spot";
    case LightType::Directional: return "Directional";
    case LightType::Point: return "Point";
    case LightType::Area: return "Area";
    case LightType::Disc: return "Disc";
  }
  return "Unknown";
}

// The copy is not in the registry until its own OnEnable runs.
Light::Light(const Light& o)
    : CloneableComponent<Light>(o), type(o.type), color(o.color), intensity(o.intensity), range(o.range),
      spotAngle(o.spotAngle) {}

Light::~Light() { Unregister(); }

void Light::OnEnable() {
  if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
}
void Light::OnDisable() { Unregister(); }
void Light::Unregister() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// This is the live list, so enabling or disabling a light while looping over it can invalidate
// iterators.
const std::vector<Light*>& Light::AllLights() { return Registry(); }

}  // namespace engine
