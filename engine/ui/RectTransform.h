// RectTransform: the layout rectangle of an interface node, placed inside the
// rectangle of its nearest ancestor that has one (or the canvas, or the whole
// screen when there is no canvas above). Anchors are fractions of the parent
// rectangle; the pivot is a fraction of the own rectangle; anchoredPosition
// is the pivot's offset from the anchor reference point and sizeDelta what
// the size adds to the anchors' span, both in canvas units. offsetMin and
// offsetMax are the same placement seen as the distances of the lower-left
// and upper-right corners from their anchors.
//
// Layout happens in canvas units without node scale. The node's local scale
// (x and y; rotation is not applied) then scales the node and everything
// below it about its pivot when drawn and hit: ScreenRect and the world
// corners include it, rect() and CanvasRect() do not.
#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Rect.h"

namespace engine::ui {

class Canvas;

enum class Axis { Horizontal = 0, Vertical = 1 };

// Deepest interface nesting the layout follows (deeper nodes lay out as at this depth).
constexpr int kMaxUiDepth = 128;

// Maps a node's layout space (canvas units) to screen pixels: p * scale + offset.
struct CanvasXf {
  Vec2 scale{1, 1};
  Vec2 offset{0, 0};
  Vec2 Apply(Vec2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
  Rect Apply(const Rect& r) const {
    Vec2 a = Apply(Vec2{r.x, r.y});
    return {a.x, a.y, r.width * scale.x, r.height * scale.y};
  }
  // Screen pixels back to layout space; a zero scale maps everything to 0.
  Vec2 Inverse(Vec2 s) const {
    return {scale.x != 0 ? (s.x - offset.x) / scale.x : 0, scale.y != 0 ? (s.y - offset.y) / scale.y : 0};
  }
};

class RectTransform : public CloneableComponent<RectTransform> {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // Lower-left corner relative to the lower-left anchor, in canvas units.
  Vec2 offsetMin() const;
  // Upper-right corner relative to the upper-right anchor.
  Vec2 offsetMax() const;
  // Moves one corner, leaving the other where it is.
  void SetOffsetMin(Vec2 value);
  void SetOffsetMax(Vec2 value);
  // Makes the size along `axis` equal `size` under the current anchors, about the pivot.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // Own rectangle relative to the pivot, in canvas units.
  Rect rect() const;
  // Rectangle in canvas units from the canvas's bottom-left corner.
  Rect CanvasRect() const;
  // Rectangle in screen pixels from the screen's bottom-left corner.
  Rect ScreenRect() const;
  // Corners in screen pixels (the world space of an overlay canvas), z = 0:
  // bottom-left, top-left, top-right, bottom-right.
  std::array<Vec3, 4> GetWorldCorners() const;

  // Stretches over the whole parent rectangle (anchors 0..1, no offsets).
  void StretchToParent();

  // The pivot's place on the screen, pixels from the bottom-left corner.
  Vec2 ScreenPosition() const;
  // Moves anchoredPosition so that the pivot lands on `screen` (pixels).
  void SetScreenPosition(Vec2 screen);

  // The canvas this rectangle belongs to (own node or an ancestor), or null.
  Canvas* GetCanvas() const;
};

// Rectangle in canvas units of any interface node: its canvas's full
// rectangle for a canvas node, else laid out as RectTransform describes;
// a node without a RectTransform takes its parent's rectangle.
Rect CanvasRectOf(const SceneNode& node);
// Canvas units to screen pixels for `node`: its canvas's scale factor, or 1.
float ScaleFactorOf(const SceneNode& node);
// The layout-space-to-screen mapping of `node` (canvas scale and node scales).
CanvasXf CanvasXfOf(const SceneNode& node);
// Screen pixels of the node's rectangle (node scales included).
Rect ScreenRectOf(const SceneNode& node);

// One step of the layout: the rectangle `rt` gets inside `parent` (canvas units).
Rect LayoutIn(const RectTransform& rt, const Rect& parent);
// The mapping of a node with layout rectangle `own` under a parent mapping.
CanvasXf ChildXf(const SceneNode& node, const Rect& own, const CanvasXf& parent);

}  // namespace engine::ui
