// ShowcaseDemo: the behaviour of the widget showcase scene (Scenes/Showcase):
// it makes the pictures the scene shows and registers the "Showcase.*"
// handlers its widgets are bound to, which write what happened into the
// scene's texts. A living sample of binding widgets by handler name.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace engine {
class Texture2D;
}

namespace engine::ui {

class ShowcaseDemo : public CloneableComponent<ShowcaseDemo> {
 public:
  int clicks = 0;           // presses of the "Poke!" button
  std::string lastStatus;   // the status line's text

  void OnCreate() override;
  void OnDestroy() override;

  // The procedural pictures (a round candy icon and a 2:1 striped badge).
  static std::shared_ptr<Texture2D> MakeIconTexture(int size);
  static std::shared_ptr<Texture2D> MakeBadgeTexture(int width, int height);

 private:
  void SetText(const char* node, const std::string& text);
  void Status(const std::string& text);
  FrameTask Squish(SceneNode* node);
};

}  // namespace engine::ui
