#include "engine/ui/Slider.h"

#include "engine/core/Math.h"

namespace engine::ui {

float Slider::Constrain(float v) const {
  // Round first, so the range holds even when its ends are not whole.
  if (wholeNumbers_) v = mathf::Round(v);
  return mathf::Clamp(v, minValue_, maxValue_);
}

void Slider::Store(float v) {
  if (v == value_) return;
  value_ = v;
  onValueChanged.Invoke(value_);
}

void Slider::SetValue(float value) { Store(Constrain(value)); }

void Slider::SetMinValue(float min) {
  minValue_ = min;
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

}  // namespace engine::ui
