/*
 * Compares the node's rectangle with the last one seen and, on a change, gives each child that has
 * a RectTransform a square size.
 */
#include "ui/ResizeChildrenByHeight.h"

#include <algorithm>

#include "engine/core/SceneNode.h"
#include "engine/ui/RectTransform.h"

namespace slimetoy {

using engine::ui::RectTransform;

void ResizeChildrenByHeight::OnStart() {
  rt_ = Node().GetComponent<RectTransform>();
  rect_ = engine::Rect{};
}

void ResizeChildrenByHeight::OnUpdate() {
  if (!rt_) return;
  const engine::Rect r = rt_->rect();
  if (r == rect_) return;
  rect_ = r;
  // With maxSize 80, a height of 120 gives 80 and 50 stays 50.
  const float s = maxSize != 0 ? std::min(maxSize, r.height) : r.height;
  for (size_t i = 0; i < Node().ChildCount(); ++i)
    if (auto* child = Node().Child(i)->GetComponent<RectTransform>()) child->sizeDelta = {s, s};
}

}  // namespace slimetoy
