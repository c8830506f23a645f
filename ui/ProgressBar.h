// ProgressBar: a FillBar that wraps around at the slider's maximum, raising
// onProgressComplete each time it passes it; by default that loads the scene
// after the active one (a timed bar for a loading screen).
#pragma once

#include "engine/core/Event.h"
#include "ui/FillBar.h"

namespace slimetoy {

class ProgressBar : public FillBar {
 public:
  static constexpr float PROGRESS_STEP = 0.0075f;  // per frame

  // Raised when a written value passes the slider's maximum; may carry
  // listeners set by the scene. OnProgressComplete joins them on the first frame.
  engine::Event<> onProgressComplete;

  // Raises onProgressComplete when v > the slider's maximum, then writes
  // v mod maximum (sign of v) through FillBar. A maximum of 0 writes 0.
  void SetCurrentValue(float v) override;
  // Logs "Progress Complete" and loads the scene with the next build index.
  void OnProgressComplete();

  // Replace FillBar's steps: no reset on the first frame.
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace slimetoy
