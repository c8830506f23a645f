/*
 * Puts back the remembered offsets, then lets the anchors choose the edges: by default, anchors
 * from 0 to 1 move only the top.
 */
#include "ui/LowerByTransformHeight.h"

#include "engine/ui/RectTransform.h"
#include "ui/ResizeBySafeAreaTop.h"

namespace slimetoy {

void LowerByTransformHeight::Fix(engine::ui::RectTransform& rt) {
  Restore(rt);
  const bool moveTop = !StickToTopIfNoInfo && rt.anchorMax.y > 0.99f;
  const bool moveBottom = rt.anchorMin.y > 0.99f;
  ResizeBySafeAreaTop::ResizeBySafeArea(rt, moveTop, moveBottom);
}

}  // namespace slimetoy
