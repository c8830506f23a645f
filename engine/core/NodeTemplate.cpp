#include "engine/core/NodeTemplate.h"

#include <nlohmann/json.hpp>

#include "engine/core/NodeFile.h"
#include "engine/core/Scene.h"

namespace engine {

NodeTemplate::NodeTemplate() : scene_(std::make_unique<Scene>("Templates")) { scene_->BeginLoad(); }

NodeTemplate::NodeTemplate(std::string rootName) : NodeTemplate() { root_ = &scene_->CreateNode(std::move(rootName)); }

NodeTemplate::~NodeTemplate() = default;

std::shared_ptr<NodeTemplate> NodeTemplate::FromJson(const nlohmann::json& json) {
  std::shared_ptr<NodeTemplate> t(new NodeTemplate());
  t->root_ = &BuildNode(*t->scene_, json);
  return t;
}

const std::string& NodeTemplate::Name() const { return root_->Name(); }

SceneNode& NodeTemplate::Instantiate(Scene& scene, SceneNode* parent) const { return scene.Instantiate(*root_, parent); }

}  // namespace engine
