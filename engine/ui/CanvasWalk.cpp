/*
 * Finds the outermost canvases of a scene and works out the state that the walk templates pass
 * from parent to child. RootState seeds scale and rectangle, ApplyNodeSettings folds a node's
 * groups and transition into its state before the visitor sees it, and ApplyMask narrows the copy
 * meant for the children. Since that copy is taken after the visit, changes made by the visitor
 * are inherited too.
 */
#include "engine/ui/CanvasWalk.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScreenTransition.h"

namespace engine::ui {
namespace {

void Collect(const SceneNode& node, std::vector<const Canvas*>& out) {
  if (!node.ActiveSelf()) return;
  if (const Canvas* c = node.GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) {
    out.push_back(c);  // nested canvases are part of this one
    return;
  }
  for (size_t i = 0; i < node.ChildCount(); ++i) Collect(*node.Child(i), out);
}

}  // namespace

std::vector<const Canvas*> CanvasesBottomFirst(const Scene& scene) {
  std::vector<const Canvas*> canvases;
  for (const SceneNode* root : scene.Roots()) Collect(*root, canvases);
  // Stable, so canvases of equal sortingOrder keep the scene order in which they were collected.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return canvases;
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  // Rectangles that do not meet give a negative difference: x spans 0..10 and 20..30 give x0 = 20
  // and x1 = 10, clamped to width 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

namespace detail {

WalkState RootState(const Canvas& canvas) {
  WalkState s;
  s.layout = canvas.RootRect();
  const float k = canvas.ScaleFactor();
  s.xf.scale = {k, k};
  s.screen = s.xf.Apply(s.layout);
  return s;
}

void ApplyNodeSettings(WalkState& s) {
  for (const auto& c : s.node->Components()) {
    const auto* g = dynamic_cast<const CanvasGroup*>(c.get());
    if (!g || !g->Enabled()) continue;
    // Drops what was inherited, and what an earlier group on this same node set, before this
    // group's own values apply.
    if (g->ignoreParentGroups) {
      s.alpha = 1;
      s.interactable = true;
      s.blocksRaycasts = true;
    }
    s.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
    s.interactable = s.interactable && g->interactable;
    s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
  }
  // A panel fading between screens: drawn faded and moved; going away, it takes no input.
  if (const ScreenTransition* t = s.node->GetComponent<ScreenTransition>(); t && t->Enabled()) {
    if (!s.node->ActiveSelf()) {
      s.ghost = true;
      s.alpha *= t->GhostOpacity();
      // Offsets are scaled to screen pixels and add to those from above: 10 at scale 2 moves the
      // drawing by 20.
      s.drawOffset = s.drawOffset + t->GhostOffset() * s.xf.scale.x;
      s.blocksRaycasts = false;
    } else if (t->Running()) {
      s.alpha *= t->Opacity();
      s.drawOffset = s.drawOffset + t->Offset() * s.xf.scale.x;
      if (t->Hiding()) s.interactable = s.blocksRaycasts = false;
    }
  }
}

bool IsGhost(const SceneNode& node) {
  const ScreenTransition* t = node.GetComponent<ScreenTransition>();
  return t && t->Enabled() && t->Ghosting();
}

void ApplyMask(const SceneNode& node, WalkState& child, const WalkState& own) {
  const RectMask* m = node.GetComponent<RectMask>();
  if (!m || !m->Enabled()) return;
  // Limits the children, not the node itself; a mask inside a mask can only shrink the area.
  child.clip = child.clipped ? Intersect(child.clip, own.screen) : own.screen;
  child.clipped = true;
}

}  // namespace detail
}  // namespace engine::ui
