/*
 * Holds a node subtree in a scene of its own and copies it elsewhere on request. The private
 * constructor puts that scene into loading state before a node is made, and nothing here ends the
 * load; BuildNode finds it open and leaves it so. FromSetting chooses between a shared asset and
 * an inline object, which goes through FromJson.
 */
#include "engine/core/NodeTemplate.h"

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/NodeFile.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"

namespace engine {

NodeTemplate::NodeTemplate() : scene_(std::make_unique<Scene>("Templates")) { scene_->BeginLoad(); }

NodeTemplate::NodeTemplate(std::string rootName) : NodeTemplate() { root_ = &scene_->CreateNode(std::move(rootName)); }

// Defined here, where Scene is a complete type, as the deleter of unique_ptr needs.
NodeTemplate::~NodeTemplate() = default;

std::shared_ptr<NodeTemplate> NodeTemplate::FromJson(const nlohmann::json& json) {
  std::shared_ptr<NodeTemplate> t(new NodeTemplate());
  t->root_ = &BuildNode(*t->scene_, json);
  return t;
}

std::shared_ptr<NodeTemplate> NodeTemplate::FromSetting(const nlohmann::json& value, std::string_view key) {
  if (value.is_string()) {
    const std::string& path = value.get_ref<const std::string&>();
    // A template whose components name the template itself would load forever.
    static std::vector<std::string> loading;
    // `loading` stacks the paths being loaded: if A's components name B and B's name A, the second
    // A is found here and refused.
    if (std::find(loading.begin(), loading.end(), path) != loading.end())
      throw FormatError(std::string(key) + ": node template " + path + " contains itself");
    loading.push_back(path);
    // Pops the path on return and on a throw alike, so a failed load does not make the next
    // attempt look like a loop.
    struct Done {
      ~Done() { loading.pop_back(); }
    } done;
    std::shared_ptr<NodeTemplate> t = Resources::Load<NodeTemplate>(path);
    if (!t) log::Warning("Missing node template asset: " + path + " (" + std::string(key) + ")");
    return t;
  }
  if (!value.is_object())
    throw FormatError(std::string(key) + ": expected a node template path or an inline node object");
  try {
    return FromJson(value);
  } catch (const FormatError& e) {
    throw FormatError(std::string(key) + ": " + e.what());
  }
}

const std::string& NodeTemplate::Name() const { return root_->Name(); }

SceneNode& NodeTemplate::Instantiate(Scene& scene, SceneNode* parent) const { return scene.Instantiate(*root_, parent); }

}  // namespace engine
