// FillBar: fills a slider by a fixed step every frame and shows the fill as a
// percentage ("43.00%"). The step is per frame, so the speed follows the
// frame rate.
#pragma once

#include "engine/core/Component.h"

namespace engine::ui {
class Slider;
class Text;
}  // namespace engine::ui

namespace slimetoy {

class FillBar : public engine::Component {
 public:
  static constexpr float STEP = 0.0043f;  // per frame

  engine::ui::Slider* slider = nullptr;    // the bar; set by the scene
  engine::ui::Text* displayText = nullptr; // shows the fill; set by the scene
  float currentValue = 0;                  // the value last written, not clamped

  float CurrentValue() const { return currentValue; }
  // Stores v, writes it to the slider (which clamps it) and shows the slider's
  // value x 100 as "0.00%". A missing slider or text is skipped.
  virtual void SetCurrentValue(float v);

  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace slimetoy
