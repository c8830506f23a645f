// ResizeBySafeAreaBottom: moves the rectangle's chosen edges up by the height
// of the band between the safe area's upper edge and the top of the screen
// (screen height - yMax, in canvas units), from the offsets of its first frame.
#pragma once

#include "engine/ui/Cloneable.h"
#include "ui/OffsetFitter.h"

namespace slimetoy {

class ResizeBySafeAreaBottom : public engine::ui::Cloneable<ResizeBySafeAreaBottom, OffsetFitter> {
 public:
  bool resizeTop = false;     // move the upper edge
  bool resizeBottom = false;  // move the lower edge

 protected:
  // A safe area reaching above the screen logs "Wrong resolution height (H)
  // or safe area yMax (y)." and leaves the offsets as they are.
  void Fix(engine::ui::RectTransform& rt) override;
};

}  // namespace slimetoy
