/*
 * Derives the scale and the canvas rectangle from the current screen size, and rebuilds the layout
 * on each late update.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine::ui {

float Canvas::ScaleFactor() const {
  // Written as !(x > 0) so that NaN is caught too.
  if (!(referenceWidth > 0) || !std::isfinite(referenceWidth)) return 1.0f;
  const int side = scaleWith == CanvasScaleWith::Width ? Screen::Width() : std::min(Screen::Width(), Screen::Height());
  const float s = static_cast<float>(side) / referenceWidth;
  // A 1080 x 1920 screen with a reference of 540 gives 2, so RootRect() is 540 x 960.
  return s > 0 && std::isfinite(s) ? s : 1.0f;
}

Rect Canvas::RootRect() const {
  const float s = ScaleFactor();
  return {0, 0, static_cast<float>(Screen::Width()) / s, static_cast<float>(Screen::Height()) / s};
}

void Canvas::OnLateUpdate() { LayoutRebuilder::RebuildCanvas(*this); }

}  // namespace engine::ui
