/*
 * Turns a JSON description into scene nodes in two passes. BuildNode opens a load on the scene
 * unless one is already open, then BuildTree walks the description depth-first, creating nodes and
 * queueing their component lists. An include entry detours through BuildIncluded, which merges the
 * named file with the entry and hands the result back to BuildTree. The queued components are made
 * only after that walk. What one call needs to remember, including what to discard on failure,
 * lives in a Build.
 */
#include "engine/core/NodeFile.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Files.h"
#include "engine/core/Errors.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

using json::Json;

// Only a JSON integer from 0 to Layers::kCount - 1 counts as a number; 2.0 is a float to the
// parser and takes the name branch. The errors carry no node path; the catch in BuildTree puts it
// in front.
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

// `components` points into the caller's JSON or into an entry of Build::included, so that JSON
// must stay put until the last component is made.
struct Pending {
  SceneNode* node;
  const Json* components;
};

// One build: the tree's first node, the components to make once the tree
// exists, and the include entries resolved on the way (kept, since the
// pending components point into them) with the chain of files being included.
struct Build {
  explicit Build(Scene& s) : scene(s) {}
  Scene& scene;
  SceneNode* root = nullptr;
  std::vector<Pending> pending;
  std::vector<std::unique_ptr<Json>> included;
  std::vector<std::string> chain;
};

SceneNode& BuildTree(Build& b, const Json& j, SceneNode* parent, int depth, const std::string& path);

// {"include": "PATH", ...keys}: the node file PATH.node.json of the asset
// folder in place of the entry, the entry's other keys over its root's.
SceneNode& BuildIncluded(Build& b, const Json& entry, SceneNode* parent, int depth, const std::string& path) {
  std::string where = path.empty() ? "" : path + "/";
  where += entry.contains("name") && entry["name"].is_string() ? entry["name"].get<std::string>() : "(include)";
  const Json& ref = entry["include"];
  if (!ref.is_string()) throw FormatError(where + ": include: expected an asset path");
  const std::string file = ref.get<std::string>();
  if (!Resources::IsSafePath(file))
    throw FormatError(where + ": include: \"" + file + "\" is not a path inside the asset folder");
  // The chain holds only files still being built: with A and B open, another A is refused as "A ->
  // B -> A", while two siblings may both include A.
  if (std::find(b.chain.begin(), b.chain.end(), file) != b.chain.end()) {
    std::string loop;
    for (const std::string& f : b.chain) loop += f + " -> ";
    throw FormatError(where + ": include: " + file + " includes itself (" + loop + file + ")");
  }
  if (static_cast<int>(b.chain.size()) >= kMaxIncludeDepth)
    throw FormatError(where + ": include: node files included more than " + std::to_string(kMaxIncludeDepth) +
                      " deep");
  const std::string name = file + ".node.json";
  const std::string onDisk = Resources::AssetFile(file, ".node.json");
  if (!files::Exists(onDisk)) throw FormatError(where + ": include: no node file " + name + " in the asset folder");
  Json node = Resources::ReadJson(onDisk, name);
  if (!node.is_object()) throw FormatError(where + ": include: " + name + " is not a node object");
  // Keys are replaced whole, so an entry's "children" drops the file's list instead of adding to
  // it. "include" is skipped because copying it would make the file include itself; one on the
  // file's own root stays and is followed next, with these overrides carried along.
  for (const auto& [key, value] : entry.items())
    if (key != "include") node[key] = value;
  // The heap allocation keeps the address fixed when an include inside this file makes `included`
  // grow while BuildTree is still reading from it.
  b.included.push_back(std::make_unique<Json>(std::move(node)));
  b.chain.push_back(file);
  try {
    SceneNode& built = BuildTree(b, *b.included.back(), parent, depth, path);
    b.chain.pop_back();
    return built;
  } catch (const FormatError& e) {
    throw FormatError(std::string(e.what()) + " [in " + name + "]");
  }
}

// Nodes first (depth-first), components collected for after the tree exists.
SceneNode& BuildTree(Build& b, const Json& j, SceneNode* parent, int depth, const std::string& path) {
  if (depth > kMaxNodeDepth) throw FormatError(path + ": nodes nested deeper than " + std::to_string(kMaxNodeDepth));
  if (!j.is_object()) throw FormatError(path + ": expected a node object");
  if (j.contains("include")) return BuildIncluded(b, j, parent, depth, path);
  auto nameIt = j.find("name");
  if (nameIt == j.end() || !nameIt->is_string()) throw FormatError(path + ": missing \"name\"");
  std::string name = nameIt->get<std::string>();
  std::string here = path.empty() ? name : path + "/" + name;
  try {
    SceneNode& node = b.scene.CreateNode(name, parent);
    // Recorded before the other keys are read, so a bad "layer" on the first node still leaves
    // BuildNode something to discard.
    if (!b.root) b.root = &node;
    node.SetTag(json::GetString(j, "tag", "Untagged"));
    if (j.contains("layer")) node.SetLayer(ParseLayer(j["layer"]));
    node.SetLocalPosition(json::GetVec3(j, "position", Vec3::Zero()));
    node.SetLocalEulerAngles(json::GetVec3(j, "euler", Vec3::Zero()));
    node.SetLocalScale(json::GetVec3(j, "scale", Vec3::One()));
    node.SetActive(json::GetBool(j, "active", true));
    if (j.contains("components")) {
      if (!j["components"].is_array()) throw FormatError("components: expected a list");
      b.pending.push_back({&node, &j["components"]});
    }
    if (j.contains("children")) {
      const Json& kids = j["children"];
      if (!kids.is_array()) throw FormatError("children: expected a list");
      for (const Json& kid : kids) BuildTree(b, kid, &node, depth + 1, here);
    }
    return node;
  } catch (const FormatError& e) {
    // "components: expected a list" at Root/Panel becomes "Root/Panel: components: expected a
    // list"; the catch at Root then finds its own name in front and passes the error on unchanged.
    std::string msg = e.what();
    if (msg.rfind(here, 0) == 0) throw;  // already names a node below
    throw FormatError(here + ": " + msg);
  }
}

}  // namespace

SceneNode& BuildNode(Scene& scene, const Json& j, SceneNode* parent) {
  // A scene that is already loading, such as a template's, is left loading: whoever began the load
  // ends it.
  bool wasLoading = scene.IsLoading();
  if (!wasLoading) scene.BeginLoad();
  Build b{scene};
  try {
    BuildTree(b, j, parent, 0, "");
    for (const Pending& p : b.pending)
      for (const Json& c : *p.components) {
        try {
          ComponentRegistry::Instance().Create(*p.node, c);
        } catch (const FormatError& e) {
          throw FormatError(p.node->Name() + ": " + e.what());
        }
      }
  } catch (...) {
    // Remove whatever was built so a bad file leaves no half tree behind.
    if (b.root) scene.DiscardNew(b.root);
    // Ended after the discard and before the rethrow, so a failed build does not leave the scene
    // in loading state.
    if (!wasLoading) scene.EndLoad();
    throw;
  }
  if (!wasLoading) scene.EndLoad();
  return *b.root;
}

}  // namespace engine
