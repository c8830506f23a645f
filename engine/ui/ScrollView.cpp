/*
 * Scrolls a content rectangle by changing its anchoredPosition in response to drags, wheel steps
 * and its own momentum. Drag and wheel events propose a position, OutOfBounds says how far that
 * lies past an end, and MoveContentTo applies the corrected result and notifies listeners.
 * OnLateUpdate does the rest per frame: while a drag lasts it measures the speed, and otherwise it
 * glides or springs the content back. Pointer input arrives in screen pixels and is divided by the
 * canvas scale, so positions and velocities here are in canvas units.
 */
#include "engine/ui/ScrollView.h"

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/ui/Handlers.h"

namespace engine::ui {
namespace {

// How far past the end an elastic drag shows for a pull of `overStretch`.
float RubberDelta(float overStretch, float viewSize) {
  // Also rejects NaN, and keeps the division below from meeting a zero view size.
  if (!(viewSize > 0)) return 0;
  const float s = std::fabs(overStretch);
  // Grows ever more slowly towards viewSize, keeping the pull's sign: in a view of 400, a pull of
  // 100 shows as about 48.
  return (1 - 1 / (s * 0.55f / viewSize + 1)) * viewSize * (overStretch < 0 ? -1.0f : 1.0f);
}

// Critically damped spring toward `target` (position and velocity per second).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x), so a long frame still converges instead of blowing up.
  const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  if ((target - current > 0) == (out > target)) {  // no overshoot
    out = target;
    velocity = 0;
  }
  return out;
}

}  // namespace

// References are copied as paths relative to the original's node, so a copied subtree scrolls its
// own content. Drag state, velocity and onValueChanged listeners are not carried over; the named
// handlers are.
ScrollView::ScrollView(const ScrollView& o)
    : CloneableComponent<ScrollView>(o),
      PointerHandler(),
      content(o.content.CopyFor(o.Node())),
      viewport(o.viewport.CopyFor(o.Node())),
      horizontal(o.horizontal),
      vertical(o.vertical),
      movementType(o.movementType),
      elasticity(o.elasticity),
      inertia(o.inertia),
      decelerationRate(o.decelerationRate),
      scrollSensitivity(o.scrollSensitivity),
      onValueChangedHandlers(o.onValueChangedHandlers) {}

const SceneNode& ScrollView::ViewportNode() const {
  // A viewport node without a RectTransform counts as unset.
  if (SceneNode* v = viewport.GetNode(Node()); v && v->GetComponent<RectTransform>()) return *v;
  return Node();
}

// Returns false and leaves `b` untouched when there is no content.
bool ScrollView::GetBounds(Bounds& b) const {
  const RectTransform* c = Content();
  if (!c) return false;
  const SceneNode& vp = ViewportNode();
  // Both in canvas layout units; the content's own scale is not applied.
  b.view = CanvasRectOf(vp);
  b.content = CanvasRectOf(c->Node());
  return true;
}

// Tests the content as if already moved by `extra`, and returns the correction to add. With a view
// of 0..100 and content at 20..320, x gives -20. A locked axis gives 0.
Vec2 ScrollView::OutOfBounds(Vec2 extra) const {
  Bounds b;
  if (!GetBounds(b)) return {0, 0};
  Vec2 out{0, 0};
  const float cmin[2] = {b.content.xMin() + extra.x, b.content.yMin() + extra.y};
  const float cmax[2] = {b.content.xMax() + extra.x, b.content.yMax() + extra.y};
  const float vmin[2] = {b.view.xMin(), b.view.yMin()};
  const float vmax[2] = {b.view.xMax(), b.view.yMax()};
  const bool axis[2] = {horizontal, vertical};
  for (int i = 0; i < 2; ++i) {
    if (!axis[i]) continue;
    const float csize = cmax[i] - cmin[i], vsize = vmax[i] - vmin[i];
    if (csize <= vsize) {
      // Content smaller than the view: it rests at the top (vertical) or left edge.
      out[i] = i == 1 ? vmax[i] - cmax[i] : vmin[i] - cmin[i];
    } else if (cmin[i] > vmin[i]) {
      out[i] = vmin[i] - cmin[i];
    } else if (cmax[i] < vmax[i]) {
      // Content larger than the view can leave a gap at one end only, so one correction per axis
      // is enough.
      out[i] = vmax[i] - cmax[i];
    }
  }
  return out;
}

// Converts a difference, not a point, so the mapping's offset plays no part.
Vec2 ScrollView::ToCanvas(Vec2 screenDelta) const {
  const CanvasXf xf = CanvasXfOf(ViewportNode());
  return {xf.scale.x != 0 ? screenDelta.x / xf.scale.x : 0, xf.scale.y != 0 ? screenDelta.y / xf.scale.y : 0};
}

void ScrollView::MoveContentTo(Vec2 pos) {
  RectTransform* c = Content();
  if (!c) return;
  if (!horizontal) pos.x = c->anchoredPosition.x;
  if (!vertical) pos.y = c->anchoredPosition.y;
  if (pos.x == c->anchoredPosition.x && pos.y == c->anchoredPosition.y) return;
  c->anchoredPosition = pos;
  Notify();
}

void ScrollView::Notify() {
  const Vec2 n = normalizedPosition();
  if (n.x == lastNotified_.x && n.y == lastNotified_.y) return;
  // Stored before the handlers run, so one that sets the same position again ends here instead of
  // recursing.
  lastNotified_ = n;
  if (!onValueChangedHandlers.empty()) {
    HandlerCall call;
    call.sender = this;
    // Handlers get a single number; the vertical position wins when both axes scroll.
    call.value = vertical ? n.y : n.x;
    InvokeHandlers(onValueChangedHandlers, call, "onValueChanged of \"" + Node().Name() + "\"");
  }
  onValueChanged.Invoke(n);
}

void ScrollView::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {0, 0}; }

void ScrollView::OnBeginDrag(PointerEventData& e) {
  RectTransform* c = Content();
  if (!c || !IsActiveAndEnabled()) return;
  dragging_ = true;
  dragStartContent_ = c->anchoredPosition;
  dragStartPointer_ = e.position;
  prevPosition_ = c->anchoredPosition;
}

void ScrollView::OnDrag(PointerEventData& e) {
  RectTransform* c = Content();
  if (!dragging_ || !c) return;
  // Measured from the start of the drag, not the last event, so end corrections do not add up and
  // the content follows the pointer back.
  const Vec2 delta = ToCanvas(e.position - dragStartPointer_);
  Vec2 pos = dragStartContent_ + delta;
  // Past an end: elastic drags stretch less and less, clamped ones stop.
  const Vec2 off = OutOfBounds(pos - c->anchoredPosition);
  Bounds b;
  // Cannot fail here, as the content was checked above.
  GetBounds(b);
  for (int i = 0; i < 2; ++i) {
    if (off[i] == 0) continue;
    if (movementType == MovementType::Elastic) {
      // Adding off lands exactly on the end; subtracting the damped pull puts back part of it.
      // With off = -100 in a view of 400, the content shows about 48 past the end.
      pos[i] = pos[i] + off[i] - RubberDelta(off[i], i == 0 ? b.view.width : b.view.height);
    } else if (movementType == MovementType::Clamped) {
      pos[i] = pos[i] + off[i];
    }
  }
  MoveContentTo(pos);
}

// velocity_ is kept, so OnLateUpdate goes on gliding at the drag's speed.
void ScrollView::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollView::OnScroll(PointerEventData& e) {
  RectTransform* c = Content();
  if (!c || !IsActiveAndEnabled()) return;
  velocity_ = {0, 0};
  const Vec2 steps = e.scrollDelta;
  // Wheel up shows what is above (content moves down); a tilt to the right
  // shows what is to the right (content moves left).
  Vec2 d{-steps.x, -steps.y};
  if (vertical && !horizontal) {
    // A mostly sideways step scrolls a vertical list too: right moves the content up, showing what
    // is below.
    if (std::fabs(steps.x) > std::fabs(steps.y)) d.y = steps.x;
    d.x = 0;
  }
  if (horizontal && !vertical) {
    // The plain wheel runs along a sideways list: down shows what comes next (to the right).
    if (std::fabs(steps.y) > std::fabs(steps.x)) d.x = steps.y;
    d.y = 0;
  }
  Vec2 pos = c->anchoredPosition + d * scrollSensitivity;
  // The wheel stops at the ends rather than pulling past them.
  if (movementType != MovementType::Unrestricted) pos += OutOfBounds(pos - c->anchoredPosition);
  MoveContentTo(pos);
}

void ScrollView::OnLateUpdate() {
  RectTransform* c = Content();
  if (!c) return;
  const float dt = Time::UnscaledDelta();
  // A zero step would divide by zero in the drag speed below.
  if (!(dt > 0)) return;
  const Vec2 off = OutOfBounds();
  if (!dragging_ && (off.x != 0 || off.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
    Vec2 pos = c->anchoredPosition;
    for (int i = 0; i < 2; ++i) {
      if (movementType == MovementType::Elastic && off[i] != 0) {
        // Spring back to the end.
        float v = velocity_[i];
        // The spring starts from the glide's velocity, so content running past an end slows and
        // returns without a jolt.
        pos[i] = SmoothDamp(pos[i], pos[i] + off[i], v, elasticity, dt);
        if (std::fabs(v) < 1) v = 0;
        velocity_[i] = v;
      } else if (inertia) {
        // Raising to dt makes the slowdown independent of frame rate: at 0.135, a speed of 1000 is
        // 135 after one second.
        velocity_[i] *= std::pow(decelerationRate, dt);
        // Decay alone would never reach zero.
        if (std::fabs(velocity_[i]) < 1) velocity_[i] = 0;
        pos[i] += velocity_[i] * dt;
      } else {
        velocity_[i] = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      const Vec2 o = OutOfBounds(pos - c->anchoredPosition);
      pos += o;
      if (o.x != 0) velocity_.x = 0;
      if (o.y != 0) velocity_.y = 0;
    }
    MoveContentTo(pos);
  }
  if (dragging_ && inertia) {
    // The gliding speed is the recent drag speed, smoothed.
    const Vec2 now = (c->anchoredPosition - prevPosition_) / dt;
    // Holding the pointer still pulls the speed towards zero, so a release after a pause hardly
    // glides.
    velocity_ = Vec2::Lerp(velocity_, now, dt * 10);
  }
  prevPosition_ = c->anchoredPosition;
}

// Later OnDrag calls are ignored until a new OnBeginDrag.
void ScrollView::OnDisable() {
  dragging_ = false;
  velocity_ = {0, 0};
}

Vec2 ScrollView::normalizedPosition() const {
  Bounds b;
  if (!GetBounds(b)) return {0, 0};
  Vec2 out{0, 0};
  const float cs[2] = {b.content.width, b.content.height};
  const float vs[2] = {b.view.width, b.view.height};
  const float cmin[2] = {b.content.xMin(), b.content.yMin()};
  const float vmin[2] = {b.view.xMin(), b.view.yMin()};
  for (int i = 0; i < 2; ++i) {
    const float range = cs[i] - vs[i];
    if (range <= 0) {
      // Nothing to scroll, and no range to divide by: content resting at the top of a taller view
      // reads 1, at the left edge 0.
      out[i] = cmin[i] > vmin[i] ? 1.0f : 0.0f;
      continue;
    }
    // With a view of 0..100 and content at -50..250, this is 50 / 200 = 0.25. Past an end it
    // leaves 0..1.
    out[i] = (vmin[i] - cmin[i]) / range;
  }
  return out;
}

// Each axis notifies separately, so listeners can first see the new x with the old y.
void ScrollView::SetNormalizedPosition(Vec2 p) {
  SetHorizontalNormalizedPosition(p.x);
  SetVerticalNormalizedPosition(p.y);
}

// Works even when `horizontal` is false, and leaves the velocity alone, so call StopMovement to
// end a glide. Content that fits the view is not moved.
void ScrollView::SetHorizontalNormalizedPosition(float x) {
  RectTransform* c = Content();
  Bounds b;
  if (!c || !GetBounds(b)) return;
  const float range = b.content.width - b.view.width;
  if (range <= 0) return;
  const float want = b.view.xMin() - mathf::Clamp01(x) * range;  // content's left edge
  c->anchoredPosition.x += want - b.content.xMin();
  Notify();
}

void ScrollView::SetVerticalNormalizedPosition(float y) {
  RectTransform* c = Content();
  Bounds b;
  if (!c || !GetBounds(b)) return;
  const float range = b.content.height - b.view.height;
  if (range <= 0) return;
  const float want = b.view.yMin() - mathf::Clamp01(y) * range;  // content's bottom edge
  // The edge moves one for one with anchoredPosition, so the difference is right whatever the
  // anchors and pivot.
  c->anchoredPosition.y += want - b.content.yMin();
  Notify();
}

}  // namespace engine::ui
