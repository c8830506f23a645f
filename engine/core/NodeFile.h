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
// Anywhere a node may stand, {"include": "Scenes/Parts/Gallery", "name": ...,
// ...} stands for the node file Scenes/Parts/Gallery.node.json of the asset
// folder, its root's keys replaced by the entry's others. The file format is
// described in assets/README.md.
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Scene;
class SceneNode;

// Deepest nesting of children accepted (deeper files are refused).
constexpr int kMaxNodeDepth = 64;
// Most node files one include may pull in through each other (a file that
// includes itself, directly or not, is refused at once).
constexpr int kMaxIncludeDepth = 16;

// Builds the node `json` describes, with its components and children, as the
// last child of `parent` (or a root of `scene`). Components are created after
// the whole subtree exists, as in a loaded scene. FormatError (naming the node
// path, and the node files an include brought it from) for a malformed
// description; nothing is left in the scene then.
SceneNode& BuildNode(Scene& scene, const nlohmann::json& json, SceneNode* parent = nullptr);

}  // namespace engine
