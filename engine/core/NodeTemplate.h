// NodeTemplate: a node subtree kept outside every running scene, copied into
// a scene on demand (the decoration template, interface row templates). The
// template's own components never run: they only carry settings for the
// copies, which get their lifecycle calls like any new node.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Scene;
class SceneNode;

class NodeTemplate {
 public:
  // A template whose root is an empty active node named `rootName`; build on
  // it with Root().CreateChild / AddComponent.
  explicit NodeTemplate(std::string rootName);
  // A template built from the node format of NodeFile.h; FormatError when malformed.
  static std::shared_ptr<NodeTemplate> FromJson(const nlohmann::json& json);
  // The template a component setting names, as scene files and templates
  // give row templates: an asset path ("UI/ScrollerRow", loaded through
  // Resources, shared) or an inline node object. A path that finds no
  // template is a warning naming `key` and gives null; any other value, or
  // a malformed inline node, is a FormatError naming `key`.
  static std::shared_ptr<NodeTemplate> FromSetting(const nlohmann::json& value, std::string_view key);
  ~NodeTemplate();
  NodeTemplate(const NodeTemplate&) = delete;
  NodeTemplate& operator=(const NodeTemplate&) = delete;

  SceneNode& Root() { return *root_; }
  const SceneNode& Root() const { return *root_; }
  const std::string& Name() const;

  // A copy of the subtree in `scene` under `parent` (or at its root), named
  // "<name> (Clone)", with the template's active flags and local transform.
  SceneNode& Instantiate(Scene& scene, SceneNode* parent = nullptr) const;

 private:
  NodeTemplate();
  std::unique_ptr<Scene> scene_;  // held in loading state, so nothing in it runs
  SceneNode* root_ = nullptr;
};

}  // namespace engine
