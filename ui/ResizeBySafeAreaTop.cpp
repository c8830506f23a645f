/*
 * Converts the band below the safe area to canvas units and lowers the chosen edges by it, after
 * Fix has restored the first-frame offsets.
 */
#include "ui/ResizeBySafeAreaTop.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"

namespace slimetoy {

void ResizeBySafeAreaTop::ResizeBySafeArea(engine::ui::RectTransform& rt, bool resizeTop, bool resizeBottom) {
  float y = engine::Screen::SafeArea().yMin();
  if (y < 0) y = 0;
  const float r = UnitsPerPixel(rt) * y;
  if (!(r >= 0)) {  // also a safe area that is not a number
    engine::log::Error("Wrong resolution height (" + std::to_string(engine::Screen::Height()) +
                       ") or safe area yMin (" + NumberText(y) + ").");
    return;
  }
  // Subtracts from the current offsets, so a caller that did not restore them first would lower
  // the edges again on each call.
  if (resizeBottom) rt.SetOffsetMin(rt.offsetMin() - engine::Vec2{0, r});
  if (resizeTop) rt.SetOffsetMax(rt.offsetMax() - engine::Vec2{0, r});
}

void ResizeBySafeAreaTop::Fix(engine::ui::RectTransform& rt) {
  Restore(rt);
  ResizeBySafeArea(rt, resizeTop, resizeBottom);
}

}  // namespace slimetoy
