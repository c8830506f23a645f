// Slider: a value kept inside [MinValue, MaxValue], shown by a fill and a
// handle and set by pressing or dragging along the slider. Listeners of
// onValueChanged (and handlers bound by name) hear every change of the value,
// not writes that leave it as it was. With interactable off (transition None
// for a plain look) it is a progress bar that only code moves.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Cloneable.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Cloneable<Slider, Selectable>, public LayoutDriver {
 public:
  Slider() = default;
  Slider(const Slider& o);

  float MinValue() const { return minValue_; }
  float MaxValue() const { return maxValue_; }
  // Changing the range clamps the current value into it.
  void SetMinValue(float min);
  void SetMaxValue(float max);

  float Value() const { return value_; }
  // Rounds to the nearest whole number (halves to even) when WholeNumbers is
  // on, clamps to the range, then notifies the listeners if it changed.
  void SetValue(float value);
  // The same without notifying anyone.
  void SetValueWithoutNotify(float value);
  // The value as a fraction of the range (0 when the range is empty).
  float NormalizedValue() const;
  void SetNormalizedValue(float t);

  bool WholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool on);

  // Called with the new value after each change.
  Event<float> onValueChanged;
  std::vector<std::string> onValueChangedHandlers;

  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;    // stretched from the start to the value
  Ref<RectTransform> handleRect;  // placed at the value

  unsigned PointerEvents() const override { return kDown | kHover | kDrag; }
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void LayoutChildren() override;

 private:
  float Constrain(float v) const;
  void Store(float v, bool notify = true);
  void SetFromPointer(Vec2 screen);

  float minValue_ = 0;
  float maxValue_ = 1;
  float value_ = 0;
  bool wholeNumbers_ = false;
};

}  // namespace engine::ui
