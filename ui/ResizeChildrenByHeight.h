// ResizeChildrenByHeight: makes every direct child of its node a square as
// tall as the node's rectangle (at most maxSize when that is not 0). It looks
// at its rectangle every frame and resizes the children only when the
// rectangle has changed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Rect.h"

namespace engine::ui {
class RectTransform;
}

namespace slimetoy {

class ResizeChildrenByHeight : public engine::CloneableComponent<ResizeChildrenByHeight> {
 public:
  float maxSize = 0;  // upper limit of the side length, canvas units; 0: none

  ResizeChildrenByHeight() = default;
  ResizeChildrenByHeight(const ResizeChildrenByHeight& o)
      : engine::CloneableComponent<ResizeChildrenByHeight>(o), maxSize(o.maxSize) {}

  void OnStart() override;
  void OnUpdate() override;

 private:
  engine::ui::RectTransform* rt_ = nullptr;  // the own rectangle, taken on the first frame
  engine::Rect rect_;                        // the own rectangle as last seen
};

}  // namespace slimetoy
