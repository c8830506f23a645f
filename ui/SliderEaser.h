// SliderEaser: moves the slider on its own node towards a target value a
// little every frame (10% of the distance, 30% once the target is above 0.97).
// Callers set targets with Set and poll Finish until the bar is full.
#pragma once

#include "engine/core/Component.h"

namespace engine::ui {
class Slider;
}

namespace slimetoy {

class SliderEaser : public engine::CloneableComponent<SliderEaser> {
 public:
  static constexpr float EASE_RATE = 0.1f;       // per frame
  static constexpr float FAST_EASE_RATE = 0.3f;  // per frame, target above FAST_ABOVE
  static constexpr float FAST_ABOVE = 0.97f;
  static constexpr float FINISHED_ABOVE = 0.995f;

  engine::ui::Slider* slider = nullptr;  // the slider on this node, taken on creation
  float valTo = -2;                      // the target; below -1 means none set yet

  // New target; without easing the slider jumps to it at once.
  void Set(float val, bool ease = true);
  // True when the node is inactive or has no slider. Otherwise aims at 1 and
  // reports whether the slider is above 0.995; call once per frame until true.
  bool Finish();

  void OnCreate() override;
  void OnUpdate() override;
};

}  // namespace slimetoy
