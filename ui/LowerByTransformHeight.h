// LowerByTransformHeight: the safe-area step of ResizeBySafeAreaTop with the
// edges chosen by the rectangle's anchors: an element anchored entirely to
// the top edge moves down as a whole, one stretched from the lower to the
// upper screen edge loses height at its top, one anchored lower is left
// alone. With StickToTopIfNoInfo the upper edge never moves, so only
// elements anchored entirely to the top change, and only at their lower edge.
#pragma once

#include "engine/ui/Cloneable.h"
#include "ui/OffsetFitter.h"

namespace slimetoy {

class LowerByTransformHeight : public engine::ui::Cloneable<LowerByTransformHeight, OffsetFitter> {
 public:
  bool StickToTopIfNoInfo = false;

 protected:
  void Fix(engine::ui::RectTransform& rt) override;
};

}  // namespace slimetoy
