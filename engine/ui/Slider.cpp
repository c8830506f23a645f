/*
 * Turns code writes and pointer positions into one number held in a range, and that number into
 * anchors for the fill and handle. The setters pass through Constrain and then Store, the one
 * place that assigns the value after construction and notifies. LayoutChildren only reads the
 * value, so moving the graphics raises no event.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Math.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/Handlers.h"

namespace engine::ui {

// The references are re-aimed through CopyFor for the copy's own node. onValueChanged is left out,
// so listeners added in code stay with the original while handlers bound by name carry over.
Slider::Slider(const Slider& o)
    : Cloneable<Slider, Selectable>(o),
      LayoutDriver(),
      onValueChangedHandlers(o.onValueChangedHandlers),
      direction(o.direction),
      fillRect(o.fillRect.CopyFor(o.Node())),
      handleRect(o.handleRect.CopyFor(o.Node())),
      minValue_(o.minValue_),
      maxValue_(o.maxValue_),
      value_(o.value_),
      wholeNumbers_(o.wholeNumbers_) {}

float Slider::Constrain(float v) const {
  // Round first, so the range holds even when its ends are not whole.
  if (wholeNumbers_) v = mathf::Round(v);
  return mathf::Clamp(v, minValue_, maxValue_);
}

// The value is stored before anyone is called, so a listener that reads Value() sees the new one.
// Named handlers run before onValueChanged.
void Slider::Store(float v, bool notify) {
  if (v == value_) return;
  value_ = v;
  if (!notify) return;
  if (!onValueChangedHandlers.empty()) {
    HandlerCall call;
    call.sender = this;
    call.value = value_;
    InvokeHandlers(onValueChangedHandlers, call, "onValueChanged of \"" + Node().Name() + "\"");
  }
  onValueChanged.Invoke(value_);
}

void Slider::SetValue(float value) { Store(Constrain(value)); }
void Slider::SetValueWithoutNotify(float value) { Store(Constrain(value), false); }

float Slider::NormalizedValue() const {
  const float span = maxValue_ - minValue_;
  // Written as a negation so that a NaN span is caught along with zero and negative ones, before
  // the division.
  if (!(span > 0)) return 0;
  return mathf::Clamp01((value_ - minValue_) / span);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue_ + (maxValue_ - minValue_) * mathf::Clamp01(t)); }

void Slider::SetMinValue(float min) {
  minValue_ = min;
  // The new bound must already be stored, since Constrain reads it. Raising the minimum to 5 with
  // the value at 2 and the maximum at 10 moves the value to 5 and notifies.
  Store(Constrain(value_));
}

void Slider::SetMaxValue(float max) {
  maxValue_ = max;
  Store(Constrain(value_));
}

void Slider::SetWholeNumbers(bool on) {
  wholeNumbers_ = on;
  Store(Constrain(value_));
}

void Slider::LayoutChildren() {
  const float t = NormalizedValue();
  const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int a = vertical ? 1 : 0;
  if (RectTransform* fill = fillRect.Get(Node())) {
    Vec2 lo{0, 0}, hi{1, 1};
    if (reverse) {
      // At t = 0.25 a reversed fill spans 0.75 to 1, a normal one 0 to 0.25.
      lo[a] = 1 - t;
    } else {
      hi[a] = t;
    }
    fill->anchorMin = lo;
    fill->anchorMax = hi;
  }
  if (RectTransform* handle = handleRect.Get(Node())) {
    Vec2 lo{0, 0}, hi{1, 1};
    // Both anchors meet at the value along the axis; across it they span the parent.
    lo[a] = hi[a] = reverse ? 1 - t : t;
    handle->anchorMin = lo;
    handle->anchorMax = hi;
  }
}

void Slider::SetFromPointer(Vec2 screen) {
  // Measured along the area the handle (else the fill, else the slider) moves in.
  const SceneNode* area = &Node();
  if (SceneNode* h = handleRect.GetNode(Node()); h && h->Parent()) {
    area = h->Parent();
  } else if (SceneNode* f = fillRect.GetNode(Node()); f && f->Parent()) {
    area = f->Parent();
  }
  const Rect r = ScreenRectOf(*area);
  const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const float len = vertical ? r.height : r.width;
  // An area without length gives no fraction, so the value stays as it was.
  if (!(len > 0)) return;
  float t = vertical ? (screen.y - r.y) / len : (screen.x - r.x) / len;
  t = mathf::Clamp01(t);
  // Mirrors LayoutChildren, so the handle lands under the pointer: 50 pixels into a 200 pixel area
  // is 0.25, or 0.75 when reversed.
  SetNormalizedValue(reverse ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

}  // namespace engine::ui
