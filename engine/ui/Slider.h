// Slider: the data model of a slider widget, a value kept inside
// [MinValue, MaxValue]. Listeners of onValueChanged hear every change of the
// value (not writes that leave it as it was).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine::ui {

class Slider : public CloneableComponent<Slider> {
 public:
  float MinValue() const { return minValue_; }
  float MaxValue() const { return maxValue_; }
  // Changing the range clamps the current value into it.
  void SetMinValue(float min);
  void SetMaxValue(float max);

  float Value() const { return value_; }
  // Rounds to the nearest whole number (halves to even) when WholeNumbers is
  // on, clamps to the range, then notifies the listeners if it changed.
  void SetValue(float value);

  bool WholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool on);

  // Called with the new value after each change.
  Event<float> onValueChanged;

 private:
  float Constrain(float v) const;
  void Store(float v);

  float minValue_ = 0;
  float maxValue_ = 1;
  float value_ = 0;
  bool wholeNumbers_ = false;
};

}  // namespace engine::ui
