/*
 * Runs the two layout passes over a node tree and answers what a node asks for. The public rebuild
 * calls all end in RebuildSubtree, which finishes sizing the whole subtree before placing starts.
 * SizesOf and LayoutGroup::Sizes call each other down through nested groups.
 */
#include "engine/ui/LayoutRebuilder.h"

#include "engine/core/SceneNode.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui {
namespace {

// Recursing first lets a node's drivers measure children that already have their sizes. An
// inactive node cuts off its whole branch, and the depth limit bounds the recursion.
void SizePass(SceneNode& node, int depth) {
  if (!node.ActiveSelf() || depth > kMaxUiDepth) return;
  for (size_t i = 0; i < node.ChildCount(); ++i) SizePass(*node.Child(i), depth + 1);
  for (const auto& c : node.Components())
    if (auto* d = dynamic_cast<LayoutDriver*>(c.get()); d && c->Enabled()) d->LayoutSize();
}

// A node's own drivers go first, because a nested group divides up the rectangle its parent has
// just given it.
void PlacePass(SceneNode& node, int depth) {
  if (!node.ActiveSelf() || depth > kMaxUiDepth) return;
  for (const auto& c : node.Components())
    if (auto* d = dynamic_cast<LayoutDriver*>(c.get()); d && c->Enabled()) d->LayoutChildren();
  for (size_t i = 0; i < node.ChildCount(); ++i) PlacePass(*node.Child(i), depth + 1);
}

}  // namespace

void LayoutRebuilder::RebuildSubtree(SceneNode& node) {
  SizePass(node, 0);
  PlacePass(node, 0);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) { RebuildSubtree(rect.Node()); }

void LayoutRebuilder::RebuildCanvas(const Canvas& canvas) { RebuildSubtree(canvas.Node()); }

bool LayoutRebuilder::IgnoredByLayout(const SceneNode& node) {
  if (!node.ActiveSelf()) return true;
  const LayoutElement* e = node.GetComponent<LayoutElement>();
  // A disabled LayoutElement has no say, so its child is laid out normally.
  return e && e->Enabled() && e->ignoreLayout;
}

LayoutSizes LayoutRebuilder::SizesOf(const SceneNode& node) {
  LayoutSizes s;
  const Rect r = CanvasRectOf(node);
  s.preferred = {r.width, r.height};
  s.min = {0, 0};
  // An enabled group wins over a text on the same node and replaces the defaults, minimum
  // included; a text replaces just the preferred size and keeps minimum 0.
  if (const LayoutGroup* g = node.GetComponent<LayoutGroup>(); g && g->Enabled()) {
    s = g->Sizes();
  } else if (const Text* t = node.GetComponent<Text>(); t && t->Enabled()) {
    s.preferred = {t->PreferredWidth(), t->PreferredHeight()};
  }
  if (const LayoutElement* e = node.GetComponent<LayoutElement>(); e && e->Enabled()) {
    // Each value overrides on its own, and 0 counts as set.
    if (e->minWidth >= 0) s.min.x = e->minWidth;
    if (e->minHeight >= 0) s.min.y = e->minHeight;
    if (e->preferredWidth >= 0) s.preferred.x = e->preferredWidth;
    if (e->preferredHeight >= 0) s.preferred.y = e->preferredHeight;
    if (e->flexibleWidth >= 0) s.flexible.x = e->flexibleWidth;
    if (e->flexibleHeight >= 0) s.flexible.y = e->flexibleHeight;
  }
  // A minimum of 80 with a preferred 50 yields 80, so shrinking from preferred toward minimum in
  // LayoutChildren never makes a child grow.
  s.preferred.x = std::max(s.preferred.x, s.min.x);
  s.preferred.y = std::max(s.preferred.y, s.min.y);
  return s;
}

}  // namespace engine::ui
