// Layout passes: components that size or place rectangles (layout groups,
// content size fitters, safe-area fitters, slider parts) implement
// LayoutDriver. A pass over a subtree first runs LayoutSize bottom-up
// (children before parents, so a parent sees its children's final sizes),
// then LayoutChildren top-down (parents place children before the children
// place theirs). The canvas renderer and the event system run a pass over
// every canvas before drawing and before hit tests; code that needs the
// result at once calls ForceRebuildLayoutImmediate.
#pragma once

#include "engine/core/Math.h"

namespace engine {
class SceneNode;
}

namespace engine::ui {

class Canvas;
class RectTransform;

class LayoutDriver {
 public:
  virtual ~LayoutDriver() = default;
  // Sets the own rectangle's size (bottom-up pass).
  virtual void LayoutSize() {}
  // Places or sizes the children's rectangles (top-down pass).
  virtual void LayoutChildren() {}
};

// What a node asks for inside a layout group, canvas units.
struct LayoutSizes {
  Vec2 min{0, 0};
  Vec2 preferred{0, 0};
  Vec2 flexible{0, 0};
};

class LayoutRebuilder {
 public:
  // Runs both passes over `rect`'s node and everything below it now.
  static void ForceRebuildLayoutImmediate(RectTransform& rect);
  static void RebuildSubtree(SceneNode& node);
  static void RebuildCanvas(const Canvas& canvas);
  // The sizes `node` asks for: a LayoutElement's settings first, else what
  // its layout group or text needs, else its current size (preferred and min).
  static LayoutSizes SizesOf(const SceneNode& node);
  // Whether a layout group leaves this child alone (inactive, or ignoreLayout).
  static bool IgnoredByLayout(const SceneNode& node);
};

}  // namespace engine::ui
