/*
 * Adds a fixed step each frame and passes the sum through SetCurrentValue, which raises the
 * completion event before the wrapped remainder is stored.
 */
#include "ui/ProgressBar.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Slider.h"

namespace slimetoy {

void ProgressBar::SetCurrentValue(float v) {
  if (!slider) {
    FillBar::SetCurrentValue(v);
    return;
  }
  float max = slider->MaxValue();
  // With a maximum of 1, a value of 1.005 raises the event and stores about 0.005, while 0.5 is
  // stored unchanged.
  if (v > max) onProgressComplete.Invoke();
  // A zero-width range has nothing to wrap around (and fmod would give NaN).
  FillBar::SetCurrentValue(max == 0 ? 0.0f : std::fmod(v, max));
}

void ProgressBar::OnProgressComplete() {
  engine::log::Info("Progress Complete");
  engine::SceneManager::LoadScene(engine::SceneManager::ActiveScene().BuildIndex() + 1);
}

void ProgressBar::OnStart() {
  onProgressComplete.AddListener([this] { OnProgressComplete(); });
}

void ProgressBar::OnUpdate() { SetCurrentValue(CurrentValue() + PROGRESS_STEP); }

}  // namespace slimetoy
