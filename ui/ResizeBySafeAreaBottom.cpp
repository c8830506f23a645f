/*
 * Measures the band above the safe area and adds it to the remembered offsets, so repeated fixes
 * do not accumulate. With height 2000, yMax 1900 and 0.5 units per pixel, the chosen edges rise by
 * 50.
 */
#include "ui/ResizeBySafeAreaBottom.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"

namespace slimetoy {

void ResizeBySafeAreaBottom::Fix(engine::ui::RectTransform& rt) {
  const float y = engine::Screen::SafeArea().yMax();
  const float r = UnitsPerPixel(rt) * (static_cast<float>(engine::Screen::Height()) - y);
  if (!(r >= 0)) {  // also a safe area that is not a number
    engine::log::Error("Wrong resolution height (" + std::to_string(engine::Screen::Height()) +
                       ") or safe area yMax (" + NumberText(y) + ").");
    return;
  }
  if (resizeBottom) rt.SetOffsetMin(origOffsetMin + engine::Vec2{0, r});
  if (resizeTop) rt.SetOffsetMax(origOffsetMax + engine::Vec2{0, r});
}

}  // namespace slimetoy
