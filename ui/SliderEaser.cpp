/*
 * Eases a slider towards a shared target: Set and Finish store it in valTo, and each OnUpdate
 * closes a fixed share of the remaining gap.
 */
#include "ui/SliderEaser.h"

#include "engine/core/SceneNode.h"
#include "engine/ui/Slider.h"

namespace slimetoy {

void SliderEaser::OnCreate() {
  slider = Node().GetComponent<engine::ui::Slider>();
  if (!slider) return;
  if (valTo >= -1) {
    slider->SetValue(valTo);  // a target arrived before creation
  } else {
    valTo = slider->Value();
  }
}

void SliderEaser::OnUpdate() {
  if (!slider) return;
  float rate = valTo > FAST_ABOVE ? FAST_EASE_RATE : EASE_RATE;
  float value = slider->Value();
  // With a target of 1 and a value of 0.5, successive calls give 0.65, then 0.755.
  slider->SetValue(value + rate * (valTo - value));
}

void SliderEaser::Set(float val, bool ease) {
  valTo = val;
  if (!ease && slider) slider->SetValue(val);
}

bool SliderEaser::Finish() {
  if (!Node().ActiveInHierarchy() || !slider) return true;
  valTo = 1;
  return slider->Value() > FINISHED_ABOVE;
}

}  // namespace slimetoy
