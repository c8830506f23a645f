/*
 * Converts the safe area's edges from screen pixels to fractions of the parent's screen rectangle
 * and stores them as anchors.
 */
#include "engine/ui/SafeAreaFitter.h"

#include "engine/core/Math.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void SafeAreaFitter::LayoutSize() {
  RectTransform* rt = Node().GetComponent<RectTransform>();
  if (!rt || !Node().Parent()) return;
  const Rect parent = ScreenRectOf(*Node().Parent());
  // Both sizes are divisors below; the negated test also turns away NaN.
  if (!(parent.width > 0) || !(parent.height > 0)) return;
  const Rect safe = Screen::SafeArea();
  // For a parent spanning 0 to 1000 pixels and a safe area from 50 to 950, the anchors become 0.05
  // and 0.95. Clamping keeps them within the parent.
  auto fx = [&](float x) { return mathf::Clamp01((x - parent.x) / parent.width); };
  auto fy = [&](float y) { return mathf::Clamp01((y - parent.y) / parent.height); };
  const Vec2 offMin = rt->offsetMin(), offMax = rt->offsetMax();
  if (fitLeft) rt->anchorMin.x = fx(safe.xMin());
  if (fitBottom) rt->anchorMin.y = fy(safe.yMin());
  if (fitRight) rt->anchorMax.x = fx(safe.xMax());
  if (fitTop) rt->anchorMax.y = fy(safe.yMax());
  // Fitted edges sit on their anchors; the others keep their offsets.
  rt->SetOffsetMin({fitLeft ? 0 : offMin.x, fitBottom ? 0 : offMin.y});
  rt->SetOffsetMax({fitRight ? 0 : offMax.x, fitTop ? 0 : offMax.y});
}

}  // namespace engine::ui
