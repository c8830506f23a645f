/*
 * Measures and places children with one algorithm for rows and columns, written in terms of a main
 * axis (the stacking direction) and a cross axis. Sizes adds up what the children ask for through
 * LayoutRebuilder::SizesOf, which calls Sizes again for nested groups. LayoutChildren shares out
 * the group's current rectangle and writes the children's RectTransforms. ContentSizeFitter
 * applies the same measurements to its own node.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

// Fraction of the free room placed before the children on an axis (0 = start).
float AlignFraction(TextAnchor a, bool vertical) {
  // Relies on TextAnchor being numbered row by row, three to a row: value 5 is row 1 (0.5
  // vertically) and column 2 (1 horizontally).
  const int i = static_cast<int>(a);
  const int k = vertical ? i / 3 : i % 3;
  return k == 0 ? 0.0f : k == 1 ? 0.5f : 1.0f;
}

// One child's request on both axes; main and cross hold the final sizes, filled in after all
// requests are known.
struct Item {
  RectTransform* rt;
  float mainMin, mainPref, mainFlex, main;
  float crossMin, crossPref, crossFlex, cross;
};

}  // namespace

// The derived copy constructors build a fresh base and then call this, so a setting missing here
// is lost in Clone.
void LayoutGroup::CopyGroupSettings(const LayoutGroup& o) {
  CopySettingsFrom(o);
  padding = o.padding;
  spacing = o.spacing;
  childAlignment = o.childAlignment;
  childControlWidth = o.childControlWidth;
  childControlHeight = o.childControlHeight;
  childForceExpandWidth = o.childForceExpandWidth;
  childForceExpandHeight = o.childForceExpandHeight;
}

LayoutSizes LayoutGroup::Sizes() const {
  const bool v = IsVertical();
  // Indexes into Vec2: m is the main axis (1 = y for a column), c the other one.
  const int m = v ? 1 : 0, c = 1 - m;
  const bool controlMain = v ? childControlHeight : childControlWidth;
  const bool controlCross = v ? childControlWidth : childControlHeight;
  const bool expandMain = v ? childForceExpandHeight : childForceExpandWidth;
  LayoutSizes out;
  int n = 0;
  for (size_t i = 0; i < Node().ChildCount(); ++i) {
    const SceneNode& child = *Node().Child(i);
    if (LayoutRebuilder::IgnoredByLayout(child)) continue;
    const LayoutSizes s = LayoutRebuilder::SizesOf(child);
    const Rect r = CanvasRectOf(child);
    const Vec2 cur{r.width, r.height};
    // A child whose size is not controlled counts its current size as both minimum and preferred.
    // Main-axis sizes add up; on the cross axis the largest child decides.
    out.min[m] += controlMain ? s.min[m] : cur[m];
    out.preferred[m] += controlMain ? s.preferred[m] : cur[m];
    out.flexible[m] += controlMain ? (expandMain ? std::max(1.0f, s.flexible[m]) : s.flexible[m]) : 0;
    out.min[c] = std::max(out.min[c], controlCross ? s.min[c] : cur[c]);
    out.preferred[c] = std::max(out.preferred[c], controlCross ? s.preferred[c] : cur[c]);
    out.flexible[c] = std::max(out.flexible[c], controlCross ? s.flexible[c] : 0.0f);
    ++n;
  }
  // Gaps lie between children: three children with spacing 10 add 20, a single child adds none.
  const float gaps = n > 1 ? spacing * static_cast<float>(n - 1) : 0;
  const Vec2 pad{padding.left + padding.right, padding.top + padding.bottom};
  out.min[m] += gaps;
  out.preferred[m] += gaps;
  out.min += pad;
  out.preferred += pad;
  return out;
}

void LayoutGroup::LayoutChildren() {
  const bool v = IsVertical();
  const int m = v ? 1 : 0, c = 1 - m;
  const bool controlMain = v ? childControlHeight : childControlWidth;
  const bool controlCross = v ? childControlWidth : childControlHeight;
  const bool expandMain = v ? childForceExpandHeight : childForceExpandWidth;
  const bool expandCross = v ? childForceExpandWidth : childForceExpandHeight;

  const Rect own = CanvasRectOf(Node());
  // Padding larger than the group leaves zero room instead of a negative size.
  const Vec2 inner{std::max(0.0f, own.width - padding.left - padding.right),
                   std::max(0.0f, own.height - padding.top - padding.bottom)};

  std::vector<Item> items;
  for (size_t i = 0; i < Node().ChildCount(); ++i) {
    SceneNode& child = *Node().Child(i);
    if (LayoutRebuilder::IgnoredByLayout(child)) continue;
    RectTransform* rt = child.GetComponent<RectTransform>();
    if (!rt) continue;
    const LayoutSizes s = LayoutRebuilder::SizesOf(child);
    const Rect r = CanvasRectOf(child);
    const Vec2 cur{r.width, r.height};
    Item it{rt, 0, 0, 0, 0, 0, 0, 0, 0};
    it.mainMin = controlMain ? s.min[m] : cur[m];
    it.mainPref = controlMain ? s.preferred[m] : cur[m];
    it.mainFlex = controlMain ? (expandMain ? std::max(1.0f, s.flexible[m]) : std::max(0.0f, s.flexible[m])) : 0;
    it.crossMin = controlCross ? s.min[c] : cur[c];
    it.crossPref = controlCross ? s.preferred[c] : cur[c];
    it.crossFlex = controlCross ? std::max(0.0f, s.flexible[c]) : 0;
    items.push_back(it);
  }
  // Also keeps the unsigned size() - 1 below from wrapping.
  if (items.empty()) return;

  const float gaps = spacing * static_cast<float>(items.size() - 1);
  float minTotal = gaps, prefTotal = gaps, flexTotal = 0;
  for (const Item& it : items) {
    minTotal += it.mainMin;
    prefTotal += it.mainPref;
    flexTotal += it.mainFlex;
  }
  const float room = inner[m];
  float extra = room - prefTotal;
  if (extra >= 0) {
    // With room 300, preferred sizes 100 and 50 and a gap of 10, extra is 140; flexible sizes 1
    // and 3 make them 135 and 155. That uses up the room, so nothing is left for alignment to
    // shift.
    for (Item& it : items) it.main = it.mainPref + (flexTotal > 0 ? extra * it.mainFlex / flexTotal : 0);
    if (flexTotal > 0) extra = 0;
  } else {
    // Too little room: shrink controlled children from preferred toward minimum.
    const float t = prefTotal > minTotal ? mathf::Clamp01((room - minTotal) / (prefTotal - minTotal)) : 0;
    // With totals of 100 minimum and 200 preferred in a room of 150, t is 0.5, so a child asking
    // for 20 to 80 gets 50. Below the minimum total t stays 0 and children overflow at their
    // minimum sizes.
    for (Item& it : items) it.main = controlMain ? mathf::LerpUnclamped(it.mainMin, it.mainPref, t) : it.mainPref;
    extra = 0;
  }

  float pos = (m == 0 ? padding.left : padding.top) + extra * AlignFraction(childAlignment, v);
  for (Item& it : items) {
    if (controlCross) {
      // Without expansion the preferred size is capped to the room but never goes below the
      // minimum, so a child can stick out.
      it.cross = (expandCross || it.crossFlex > 0) ? inner[c] : std::max(it.crossMin, std::min(it.crossPref, inner[c]));
    } else {
      it.cross = it.crossPref;
    }
    const float crossPos = (c == 0 ? padding.left : padding.top) + (inner[c] - it.cross) * AlignFraction(childAlignment, !v);
    // x from the left edge, y from the top edge.
    const float x = m == 0 ? pos : crossPos;
    const float y = m == 0 ? crossPos : pos;
    const float w = m == 0 ? it.main : it.cross;
    const float h = m == 0 ? it.cross : it.main;
    RectTransform& rt = *it.rt;
    // With both anchors on one point, sizeDelta is the child's actual size, whatever the parent's
    // size.
    rt.anchorMin = rt.anchorMax = {0, 1};
    rt.sizeDelta = {w, h};
    // Converts a top-left corner to a pivot position, with y negated because it grows upward: a
    // 100 x 40 child at x 10, y 20 with a centred pivot gets (60, -40).
    rt.anchoredPosition = {x + rt.pivot.x * w, -(y + (1 - rt.pivot.y) * h)};
    pos += it.main + spacing;
  }
}

void ContentSizeFitter::LayoutSize() {
  RectTransform* rt = Node().GetComponent<RectTransform>();
  if (!rt) return;
  // Measured once, before either axis changes. A node with no group, text or LayoutElement has
  // minimum 0, so MinSize collapses it.
  const LayoutSizes s = LayoutRebuilder::SizesOf(Node());
  if (horizontalFit != FitMode::Unconstrained)
    rt->SetSizeWithCurrentAnchors(Axis::Horizontal, horizontalFit == FitMode::MinSize ? s.min.x : s.preferred.x);
  if (verticalFit != FitMode::Unconstrained)
    rt->SetSizeWithCurrentAnchors(Axis::Vertical, verticalFit == FitMode::MinSize ? s.min.y : s.preferred.y);
}

}  // namespace engine::ui
