// Node subtrees described as JSON, the one node format of node templates
// (Meshes/NAME.node.json) and scene files:
//
//   {"name": "ChildObject", "active": true, "tag": "Untagged", "layer": "Default",
//    "position": [0, 0, 0], "euler": [0, 0, 0], "scale": [1, 1, 1],
//    "components": [{"type": "MeshFilter", "mesh": "Meshes/Star"}, ...],
//    "children": [{"name": ...}, ...]}
//
// Only "name" is required. "layer" is a layer name or number; "euler" is the
// local rotation in degrees; components are built by the ComponentRegistry.
// The file format is described in assets/README.md.
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Scene;
class SceneNode;

// Deepest nesting of children accepted (deeper files are refused).
constexpr int kMaxNodeDepth = 64;

// Builds the node `json` describes, with its components and children, as the
// last child of `parent` (or a root of `scene`). Components are created after
// the whole subtree exists, as in a loaded scene. FormatError (naming the node
// path) for a malformed description; nothing is left in the scene then.
SceneNode& BuildNode(Scene& scene, const nlohmann::json& json, SceneNode* parent = nullptr);

}  // namespace engine
