#include "engine/core/NodeFile.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Errors.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

using json::Json;

int ParseLayer(const Json& j) {
  if (j.is_number_integer()) {
    int n = json::ToInt(j, "layer");
    if (n < 0 || n >= Layers::kCount) throw FormatError("layer: " + std::to_string(n) + " is not a layer number");
    return n;
  }
  std::string name = json::ToString(j, "layer");
  int n = Layers::NameToLayer(name);
  if (n < 0) throw FormatError("layer: unknown layer \"" + name + "\"");
  return n;
}

struct Pending {
  SceneNode* node;
  const Json* components;
};

// Nodes first (depth-first), components collected for after the tree exists.
SceneNode& BuildTree(Scene& scene, const Json& j, SceneNode* parent, int depth, const std::string& path,
                     std::vector<Pending>& pending, SceneNode*& root) {
  if (depth > kMaxNodeDepth) throw FormatError(path + ": nodes nested deeper than " + std::to_string(kMaxNodeDepth));
  if (!j.is_object()) throw FormatError(path + ": expected a node object");
  auto nameIt = j.find("name");
  if (nameIt == j.end() || !nameIt->is_string()) throw FormatError(path + ": missing \"name\"");
  std::string name = nameIt->get<std::string>();
  std::string here = path.empty() ? name : path + "/" + name;
  try {
    SceneNode& node = scene.CreateNode(name, parent);
    if (!root) root = &node;
    node.SetTag(json::GetString(j, "tag", "Untagged"));
    if (j.contains("layer")) node.SetLayer(ParseLayer(j["layer"]));
    node.SetLocalPosition(json::GetVec3(j, "position", Vec3::Zero()));
    node.SetLocalEulerAngles(json::GetVec3(j, "euler", Vec3::Zero()));
    node.SetLocalScale(json::GetVec3(j, "scale", Vec3::One()));
    node.SetActive(json::GetBool(j, "active", true));
    if (j.contains("components")) {
      if (!j["components"].is_array()) throw FormatError("components: expected a list");
      pending.push_back({&node, &j["components"]});
    }
    if (j.contains("children")) {
      const Json& kids = j["children"];
      if (!kids.is_array()) throw FormatError("children: expected a list");
      for (const Json& kid : kids) BuildTree(scene, kid, &node, depth + 1, here, pending, root);
    }
    return node;
  } catch (const FormatError& e) {
    std::string msg = e.what();
    if (msg.rfind(here, 0) == 0) throw;  // already names a node below
    throw FormatError(here + ": " + msg);
  }
}

}  // namespace

SceneNode& BuildNode(Scene& scene, const Json& j, SceneNode* parent) {
  bool wasLoading = scene.IsLoading();
  if (!wasLoading) scene.BeginLoad();
  SceneNode* root = nullptr;
  try {
    std::vector<Pending> pending;
    BuildTree(scene, j, parent, 0, "", pending, root);
    for (const Pending& p : pending)
      for (const Json& c : *p.components) {
        try {
          ComponentRegistry::Instance().Create(*p.node, c);
        } catch (const FormatError& e) {
          throw FormatError(p.node->Name() + ": " + e.what());
        }
      }
  } catch (...) {
    // Remove whatever was built so a bad file leaves no half tree behind.
    if (root) scene.DiscardNew(root);
    if (!wasLoading) scene.EndLoad();
    throw;
  }
  if (!wasLoading) scene.EndLoad();
  return *root;
}

}  // namespace engine
