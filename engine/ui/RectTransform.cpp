/*
 * Works out interface rectangles on demand from anchors, pivot and offsets, caching nothing, so an
 * edit to the fields shows in the next query. CanvasRectOf and ParentRectOf call each other up the
 * tree until a canvas or the screen supplies a fixed rectangle, and LayoutIn places each level in
 * the one above. Scale is kept apart: CanvasXfOf collects it from the canvas down, and
 * ScreenRectOf applies that mapping to the unscaled rectangle.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/SceneNode.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {
namespace {

Rect ScreenPixels() {
  return {0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

// Rectangle the node's own layout is placed in.
Rect ParentRectOf(const SceneNode& node) {
  // Ancestors with neither a canvas nor a RectTransform are passed over. The canvas is tested
  // first, so on a node with both, its root rectangle wins.
  for (const SceneNode* p = node.Parent(); p; p = p->Parent()) {
    if (const Canvas* c = p->GetComponent<Canvas>()) return c->RootRect();
    if (p->GetComponent<RectTransform>()) return CanvasRectOf(*p);
  }
  return ScreenPixels();
}

}  // namespace

// In an 800 x 600 parent, anchors and pivot at 0.5, no offset and a sizeDelta of 100 give px = 400
// and x = 400 - 50 = 350. With x anchors 0 and 1 the span is 800, so a sizeDelta.x of -20 gives a
// width of 780.
Rect LayoutIn(const RectTransform& rt, const Rect& parent) {
  const float ax0 = parent.x + parent.width * rt.anchorMin.x;
  const float ay0 = parent.y + parent.height * rt.anchorMin.y;
  const float ax1 = parent.x + parent.width * rt.anchorMax.x;
  const float ay1 = parent.y + parent.height * rt.anchorMax.y;
  const float w = (ax1 - ax0) + rt.sizeDelta.x;
  const float h = (ay1 - ay0) + rt.sizeDelta.y;
  // The pivot sits at the anchors' reference point plus the anchored offset.
  const float px = ax0 + (ax1 - ax0) * rt.pivot.x + rt.anchoredPosition.x;
  const float py = ay0 + (ay1 - ay0) * rt.pivot.y + rt.anchoredPosition.y;
  return {px - w * rt.pivot.x, py - h * rt.pivot.y, w, h};
}

CanvasXf ChildXf(const SceneNode& node, const Rect& own, const CanvasXf& parent) {
  const RectTransform* rt = node.GetComponent<RectTransform>();
  // A canvas starts its own mapping and a node without a RectTransform has no pivot to scale
  // about, so the local scale of either is ignored.
  if (!rt || node.GetComponent<Canvas>()) return parent;
  const Vec3 s = node.LocalScale();
  if (s.x == 1 && s.y == 1) return parent;
  // q -> P + (q - P) * s about the pivot point P, then the parent's mapping.
  const Vec2 p{own.x + own.width * rt->pivot.x, own.y + own.height * rt->pivot.y};
  CanvasXf out;
  out.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
  // This offset keeps the pivot point fixed: for p.x = 100 and a scale of 2 it is -100, and 100 *
  // 2 - 100 is 100 again.
  const Vec2 local{p.x - p.x * s.x, p.y - p.y * s.y};
  out.offset = {local.x * parent.scale.x + parent.offset.x, local.y * parent.scale.y + parent.offset.y};
  return out;
}

Rect CanvasRectOf(const SceneNode& node) {
  if (const Canvas* c = node.GetComponent<Canvas>()) return c->RootRect();
  const Rect parent = ParentRectOf(node);
  if (const RectTransform* rt = node.GetComponent<RectTransform>()) return LayoutIn(*rt, parent);
  return parent;
}

float ScaleFactorOf(const SceneNode& node) {
  for (const SceneNode* p = &node; p; p = p->Parent())
    if (const Canvas* c = p->GetComponent<Canvas>()) return c->ScaleFactor();
  return 1.0f;
}

CanvasXf CanvasXfOf(const SceneNode& node) {
  // The chain from the canvas (or the top) down to the node.
  const SceneNode* chain[kMaxUiDepth];
  int n = 0;
  const SceneNode* top = &node;
  for (const SceneNode* p = &node; p && n < kMaxUiDepth; p = p->Parent()) {
    chain[n++] = p;
    top = p;
    // The nearest canvas ends the chain, so scales above it have no effect.
    if (p->GetComponent<Canvas>()) break;
  }
  CanvasXf xf;
  if (const Canvas* c = top->GetComponent<Canvas>()) {
    const float s = c->ScaleFactor();
    xf.scale = {s, s};
  }
  // Parents come first because ChildXf builds on the finished mapping above. Unit scales are
  // skipped early to spare the walk up the tree in CanvasRectOf.
  for (int i = n - 1; i >= 0; --i) {
    if (chain[i]->LocalScale().x == 1 && chain[i]->LocalScale().y == 1) continue;
    xf = ChildXf(*chain[i], CanvasRectOf(*chain[i]), xf);
  }
  return xf;
}

Rect ScreenRectOf(const SceneNode& node) { return CanvasXfOf(node).Apply(CanvasRectOf(node)); }

Vec2 RectTransform::offsetMin() const {
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vec2 RectTransform::offsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

// Size and pivot position change together so that offsetMax stays put. From offsets -50 and 50
// with pivot 0.5, setting -30 gives d = 20, size 80 and position 10, hence offsets -30 and 50.
void RectTransform::SetOffsetMin(Vec2 value) {
  const Vec2 d = value - offsetMin();
  sizeDelta -= d;
  anchoredPosition += Vec2{d.x * (1 - pivot.x), d.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMax(Vec2 value) {
  const Vec2 d = value - offsetMax();
  sizeDelta += d;
  anchoredPosition += Vec2{d.x * pivot.x, d.y * pivot.y};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  const Rect parent = ParentRectOf(Node());
  const float span = (i == 0 ? parent.width : parent.height) * (anchorMax[i] - anchorMin[i]);
  // LayoutIn adds the span back, so only the difference is stored: size 300 over a span of 800
  // gives -500.
  sizeDelta[i] = size - span;
}

Rect RectTransform::rect() const {
  const Rect r = CanvasRect();
  return {-r.width * pivot.x, -r.height * pivot.y, r.width, r.height};
}

Rect RectTransform::CanvasRect() const { return CanvasRectOf(Node()); }

Rect RectTransform::ScreenRect() const { return ScreenRectOf(Node()); }

Vec2 RectTransform::ScreenPosition() const {
  const Rect r = ScreenRect();
  return {r.x + pivot.x * r.width, r.y + pivot.y * r.height};
}

void RectTransform::SetScreenPosition(Vec2 screen) {
  // anchoredPosition is in the parent's layout units: scale the move by the
  // parent's mapping to the screen (its node scale leaves the pivot in place).
  const CanvasXf parent = Node().Parent() ? CanvasXfOf(*Node().Parent()) : CanvasXf{};
  const Vec2 move = screen - ScreenPosition();
  // With a parent scale of 2, a move of 10 pixels becomes 5 units. An axis scaled to zero can't
  // move on screen, so it is left alone instead of dividing by zero.
  if (parent.scale.x != 0) anchoredPosition.x += move.x / parent.scale.x;
  if (parent.scale.y != 0) anchoredPosition.y += move.y / parent.scale.y;
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  const Rect r = ScreenRect();
  return {Vec3{r.xMin(), r.yMin(), 0}, Vec3{r.xMin(), r.yMax(), 0}, Vec3{r.xMax(), r.yMax(), 0},
          Vec3{r.xMax(), r.yMin(), 0}};
}

void RectTransform::StretchToParent() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

Canvas* RectTransform::GetCanvas() const {
  for (const SceneNode* p = &Node(); p; p = p->Parent())
    if (Canvas* c = p->GetComponent<Canvas>()) return c;
  return nullptr;
}

}  // namespace engine::ui
