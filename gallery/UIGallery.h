// UIGallery: the slime gallery. For now only what the simulation asks of it:
// whether the gallery panel is showing.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class SceneNode;
}

namespace slimetoy {

class UIGallery : public engine::Component {
 public:
  // The single gallery, or null before one is created.
  static UIGallery* Instance() { return instance; }

  engine::SceneNode* SelectionPanel = nullptr;  // the gallery panel

  // Whether the gallery panel is active in the scene.
  bool IsGalleryActive() const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline UIGallery* instance = nullptr;
};

}  // namespace slimetoy
