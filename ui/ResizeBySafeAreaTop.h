// ResizeBySafeAreaTop: moves the rectangle's chosen edges down by the height
// of the safe area's lower edge above the bottom of the screen (yMin, in
// canvas units). Moving both edges lowers the whole rectangle; moving only
// the upper edge shortens it from the top. Note the distance: it is the
// band below the safe area, not the one above it.
#pragma once

#include "engine/ui/Cloneable.h"
#include "ui/OffsetFitter.h"

namespace slimetoy {

class ResizeBySafeAreaTop : public engine::ui::Cloneable<ResizeBySafeAreaTop, OffsetFitter> {
 public:
  bool resizeTop = false;     // move the upper edge
  bool resizeBottom = false;  // move the lower edge

  // The shared step (also used by LowerByTransformHeight): r = k x max(yMin, 0);
  // offsetMin.y -= r when resizeBottom, offsetMax.y -= r when resizeTop. Logs
  // "Wrong resolution height (H) or safe area yMin (y)." and changes nothing
  // when r is not a usable distance.
  static void ResizeBySafeArea(engine::ui::RectTransform& rt, bool resizeTop, bool resizeBottom);

 protected:
  void Fix(engine::ui::RectTransform& rt) override;
};

}  // namespace slimetoy
