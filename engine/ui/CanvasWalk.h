// The one walk over an interface tree that drawing, ray casts and layout
// share: each active node in drawing order (parent before children, earlier
// siblings first) with its rectangle, its mapping to the screen, the canvas
// group settings in force and the clip rectangle of the masks above it.
#pragma once

#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Scene;
}

namespace engine::ui {

struct WalkState {
  const SceneNode* node = nullptr;
  Rect layout;              // canvas units
  CanvasXf xf;              // the node's layout space to screen pixels
  Rect screen;              // the node's rectangle on screen, pixels
  float alpha = 1;          // canvas group alphas multiplied
  bool interactable = true; // canvas groups allow interaction
  bool blocksRaycasts = true;
  bool clipped = false;     // a mask above limits the node to `clip`
  Rect clip;                // screen pixels
  // Drawn (not laid out or hit) at screen point p * drawScale + drawOffset: a pressed button's squash.
  float drawScale = 1;
  Vec2 drawOffset{0, 0};
  // A panel just deactivated whose picture still fades out (ScreenTransition
  // "onActivation"), and everything below it: to be drawn, and nothing else.
  bool ghost = false;
};

// Active, enabled canvases of the scene that are not inside another canvas,
// bottom first: lower sortingOrder first, then scene order.
std::vector<const Canvas*> CanvasesBottomFirst(const Scene& scene);

// The intersection of two rectangles (zero size when they do not meet).
Rect Intersect(const Rect& a, const Rect& b);

// Calls visit(WalkState&) for every active node of the canvas subtree (and
// every ghost: s.ghost, which only drawing wants); visit may change the state
// its children inherit (alpha, clip) and returns false to skip the node's
// children.
template <class Visit>
void WalkCanvas(const Canvas& canvas, Visit&& visit);

namespace detail {
void ApplyNodeSettings(WalkState& s);  // groups and masks on s.node
void ApplyMask(const SceneNode& node, WalkState& childState, const WalkState& own);
WalkState RootState(const Canvas& canvas);

// An inactive node still walked: a ghost (see WalkState::ghost).
bool IsGhost(const SceneNode& node);

template <class Visit>
void WalkNode(const SceneNode& node, const WalkState& parent, Visit& visit) {
  if (!node.ActiveSelf() && !IsGhost(node)) return;
  WalkState s = parent;
  s.node = &node;
  if (const RectTransform* rt = node.GetComponent<RectTransform>()) {
    s.layout = LayoutIn(*rt, parent.layout);
    s.xf = ChildXf(node, s.layout, parent.xf);
  }
  s.screen = s.xf.Apply(s.layout);
  ApplyNodeSettings(s);
  if (!visit(s)) return;
  WalkState inherit = s;
  ApplyMask(node, inherit, s);
  for (size_t i = 0; i < node.ChildCount(); ++i) WalkNode(*node.Child(i), inherit, visit);
}
}  // namespace detail

template <class Visit>
void WalkCanvas(const Canvas& canvas, Visit&& visit) {
  const SceneNode& root = canvas.Node();
  if (!root.ActiveInHierarchy()) return;
  WalkState s = detail::RootState(canvas);
  s.node = &root;
  detail::ApplyNodeSettings(s);
  if (!visit(s)) return;
  WalkState inherit = s;
  detail::ApplyMask(root, inherit, s);
  for (size_t i = 0; i < root.ChildCount(); ++i) detail::WalkNode(*root.Child(i), inherit, visit);
}

}  // namespace engine::ui
