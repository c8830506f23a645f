// Scenes of the widget tests, built from JSON through the component registry
// exactly as scene files are: a canvas (reference width 540 unless given)
// with the given nodes below it, created once everything exists.
#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/NodeRef.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "ui/WidgetComponents.h"

namespace widgettest {

inline nlohmann::json CanvasWith(const nlohmann::json& children, float referenceWidth = 540) {
  return {{"nodes",
           {{{"name", "EventSystem"}, {"components", {{{"type", "EventSystem"}}}}},
            {{"name", "Canvas"},
             {"components", {{{"type", "Canvas"}, {"referenceWidth", referenceWidth}}}},
             {"children", children}}}}};
}

struct WidgetScene {
  explicit WidgetScene(const nlohmann::json& canvasChildren, float referenceWidth = 540)
      : WidgetScene(CanvasWith(canvasChildren, referenceWidth), true) {}
  WidgetScene(const nlohmann::json& document, bool /*whole document*/) {
    slimetoy::RegisterWidgetComponents(engine::ComponentRegistry::Instance());
    scene.BeginLoad();
    engine::SceneLoader::Build(scene, document);
    scene.EndLoad();
  }
  // "Canvas/List/Viewport/Content": the first node named by the first part, then down the path.
  engine::SceneNode& Node(const std::string& path) {
    const size_t slash = path.find('/');
    engine::SceneNode* n = scene.FindNode(path.substr(0, slash), true);
    if (n && slash != std::string::npos) n = engine::NodeRef::Resolve(*n, path.substr(slash + 1));
    if (!n) throw std::runtime_error("no node at " + path);
    return *n;
  }
  template <class T>
  T& Get(const std::string& path) {
    T* c = Node(path).GetComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + path);
    return *c;
  }
  engine::Rect RectOf(const std::string& path) { return engine::ui::CanvasRectOf(Node(path)); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      engine::Time::BeginFrame(1.0f / 60);
      scene.Frame();
    }
  }
  engine::Scene scene{"Widgets"};
};

}  // namespace widgettest
