/*
 * Registers the factories that turn scene-file JSON into mesh filters, mesh renderers, lights and
 * cameras. Each factory obtains its component from AddConfigured, then fills in the type's own
 * fields from the JSON object and returns it. The parse helpers above them translate names or
 * numbers into enum values and layer masks. Bad values throw FormatError, whereas an asset that
 * cannot be found logs a warning and leaves a null in its place.
 */
#include "engine/gfx/GfxComponents.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Errors.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneNode.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/gfx/MeshRenderer.h"

namespace engine {

namespace {

using json::Json;

// Accepts a number or a name. Names are compared with LightTypeName, so there is no second table
// to maintain, but both branches take Disc as the last enumerator: a type added after it is
// rejected until these bounds change.
LightType ParseLightType(const Json& j) {
  if (j.is_number_integer()) {
    int v = json::ToInt(j, "lightType");
    // Checked before the cast, so only values from 0 to Disc become a LightType.
    if (v < 0 || v > static_cast<int>(LightType::Disc)) throw FormatError("lightType: no light type " + std::to_string(v));
    return static_cast<LightType>(v);
  }
  std::string name = json::ToString(j, "lightType");
  for (int v = 0; v <= static_cast<int>(LightType::Disc); ++v)
    if (name == LightTypeName(static_cast<LightType>(v))) return static_cast<LightType>(v);
  throw FormatError("lightType: unknown light type \"" + name + "\"");
}

uint32_t ParseCullingMask(const Json& j) {
  // Keeps the low 32 bits, so -1 and 4294967295 both select all 32 layers.
  if (j.is_number_integer()) return static_cast<uint32_t>(j.get<int64_t>());
  if (!j.is_array()) throw FormatError("cullingMask: expected a number or a list of layer names");
  // Starts with no layers, so an empty list gives a camera that draws none. Layers 0 and 5 give 1
  // | 32 = 33, and a repeated name changes nothing.
  uint32_t mask = 0;
  for (const Json& name : j) {
    std::string layer = json::ToString(name, "cullingMask");
    int n = Layers::NameToLayer(layer);
    // Must come before the shift, because shifting by a negative count is undefined.
    if (n < 0) throw FormatError("cullingMask: unknown layer \"" + layer + "\"");
    mask |= 1u << n;
  }
  return mask;
}

// Names are matched exactly, including case; anything else throws, so a typo does not silently
// become a default.
CameraClearFlags ParseClearFlags(const std::string& s) {
  if (s == "Skybox") return CameraClearFlags::Skybox;
  if (s == "SolidColor") return CameraClearFlags::SolidColor;
  if (s == "Depth") return CameraClearFlags::Depth;
  if (s == "Nothing") return CameraClearFlags::Nothing;
  throw FormatError("clearFlags: unknown value \"" + s + "\"");
}

}  // namespace

// Call this before loading scenes that use these component types. The factories capture nothing,
// so they hold no state between calls.
void RegisterGfxComponents(ComponentRegistry& registry) {
  // {"type": "MeshFilter", "mesh": "Meshes/NAME"}
  registry.Register("MeshFilter", [](SceneNode& node, const Json& j) -> Component& {
    auto& c = AddConfigured<MeshFilter>(node, j);
    if (j.contains("mesh")) {
      std::string path = json::ToString(j["mesh"], "mesh");
      // A failed load keeps the component with a null mesh; the scene goes on loading.
      c.mesh = Resources::Load<Mesh>(path);
      if (!c.mesh) log::Warning("Missing mesh asset: " + path);
    }
    return c;
  });
  // {"type": "MeshRenderer", "materials": ["Materials/NAME", ...], "sortingOrder": 0}
  registry.Register("MeshRenderer", [](SceneNode& node, const Json& j) -> Component& {
    auto& c = AddConfigured<MeshRenderer>(node, j);
    if (j.contains("materials")) {
      const Json& list = j["materials"];
      if (!list.is_array()) throw FormatError("materials: expected a list of material paths");
      for (const Json& entry : list) {
        // A null entry is a deliberate gap and gives no warning. It still takes a place, so in
        // ["A", null, "B"] the last material stays at index 2.
        if (entry.is_null()) {
          c.materials.push_back(nullptr);
          continue;
        }
        std::string path = json::ToString(entry, "materials");
        auto m = Resources::Load<Material>(path);
        if (!m) log::Warning("Missing material asset: " + path);
        // A missing material is pushed as null too, so those after it keep their indices.
        c.materials.push_back(std::move(m));
      }
    }
    // Falls back to a literal 0, unlike the light and camera settings, which fall back to the
    // field's current value.
    c.sortingOrder = json::GetInt(j, "sortingOrder", 0);
    return c;
  });
  // {"type": "Light", "lightType": "Directional", "color": [r, g, b, a], "intensity": 1, "range": 10, "spotAngle": 30}
  registry.Register("Light", [](SceneNode& node, const Json& j) -> Component& {
    auto& c = AddConfigured<Light>(node, j);
    if (j.contains("lightType")) c.type = ParseLightType(j["lightType"]);
    // Passing the current value as the fallback leaves the defaults in one place, the component
    // class, so changing them there also changes what scene files get.
    c.color = json::GetRgba(j, "color", c.color);
    c.intensity = json::GetFloat(j, "intensity", c.intensity);
    c.range = json::GetFloat(j, "range", c.range);
    c.spotAngle = json::GetFloat(j, "spotAngle", c.spotAngle);
    return c;
  });
  // {"type": "Camera", "orthographic": true, "orthographicSize": 5, "referenceScreen": [540, 960], "fieldOfView": 60,
  //  "nearClipPlane": 0.3, "farClipPlane": 1000, "depth": 0, "cullingMask": ["Default"],
  //  "backgroundColor": [r, g, b, a], "clearFlags": "SolidColor"}
  registry.Register("Camera", [](SceneNode& node, const Json& j) -> Component& {
    auto& c = AddConfigured<Camera>(node, j);
    c.orthographic = json::GetBool(j, "orthographic", c.orthographic);
    c.orthographicSize = json::GetFloat(j, "orthographicSize", c.orthographicSize);
    c.referenceScreen = json::GetVec2(j, "referenceScreen", c.referenceScreen);
    c.fieldOfView = json::GetFloat(j, "fieldOfView", c.fieldOfView);
    c.nearClipPlane = json::GetFloat(j, "nearClipPlane", c.nearClipPlane);
    c.farClipPlane = json::GetFloat(j, "farClipPlane", c.farClipPlane);
    c.depth = json::GetFloat(j, "depth", c.depth);
    // Without this member the mask keeps the Camera default, which draws every layer; an empty
    // list is different and draws none.
    if (j.contains("cullingMask")) c.cullingMask = ParseCullingMask(j["cullingMask"]);
    c.backgroundColor = json::GetRgba(j, "backgroundColor", c.backgroundColor);
    if (j.contains("clearFlags")) c.clearFlags = ParseClearFlags(json::ToString(j["clearFlags"], "clearFlags"));
    return c;
  });
}

}  // namespace engine
