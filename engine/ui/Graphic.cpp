/*
 * Gives widgets their default hit test, the node's screen rectangle against a point, and an empty
 * draw step for subclasses to override.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneNode.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"

namespace engine::ui {

bool Graphic::Raycast(Vec2 screenPoint) const {
  if (!Node().GetComponent<RectTransform>()) return false;
  // Goes through the virtual RaycastRect, so a subclass that overrides only that one changes both
  // tests.
  return RaycastRect(screenPoint, ScreenRectOf(Node()));
}

bool Graphic::RaycastRect(Vec2 screenPoint, const Rect& screenRect) const {
  return Node().GetComponent<RectTransform>() && screenRect.Contains(screenPoint);
}

void Graphic::Populate(UiMesh&, const GraphicContext&) const {}

}  // namespace engine::ui
