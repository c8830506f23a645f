// Scene-file factories of the graphics components (settings in JSON; every
// component also takes "enabled" and "order"):
//   MeshFilter    "mesh": "Meshes/NAME"
//   MeshRenderer  "materials": ["Materials/NAME", null, ...], "sortingOrder"
//   Light         "lightType" (name or number), "color", "intensity", "range", "spotAngle"
//   Camera        "orthographic", "orthographicSize", "referenceScreen" ([w, h]: the
//                 screen shape the size is made for), "fieldOfView", "nearClipPlane",
//                 "farClipPlane", "depth", "cullingMask" (number or layer names),
//                 "backgroundColor", "clearFlags" ("Skybox", "SolidColor", "Depth", "Nothing")
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterGfxComponents(ComponentRegistry& registry);

}  // namespace engine
