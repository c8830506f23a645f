#include "engine/ui/ScreenTransition.h"

#include <algorithm>

#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"

namespace engine::ui {

void ScreenTransition::Show() {
  hiding_ = false;
  done_ = {};
  t_ = seconds > 0 ? 0.0f : 1.0f;
  running_ = t_ < 1;
  Node().SetActive(true);
}

void ScreenTransition::Hide(std::function<void()> done) {
  if (!Node().ActiveInHierarchy() || seconds <= 0) {
    Node().SetActive(false);
    t_ = 1;
    running_ = hiding_ = false;
    if (done) done();
    return;
  }
  hiding_ = running_ = true;
  done_ = std::move(done);
}

float ScreenTransition::Opacity() const {
  const float t = std::clamp(t_, 0.0f, 1.0f);
  // Cubic ease out on the way in; the way out runs it backwards (ease in).
  const float u = 1 - t;
  return 1 - u * u * u;
}

void ScreenTransition::OnUpdate() {
  if (!running_) return;
  // The last step's rounding does not cost a frame.
  const float step = seconds > 0 ? Time::UnscaledDelta() / seconds + 1e-5f : 1.0f;
  if (!hiding_) {
    t_ = std::min(1.0f, t_ + step);
    running_ = t_ < 1;
    return;
  }
  t_ = std::max(0.0f, t_ - step);
  if (t_ > 0) return;
  running_ = hiding_ = false;
  t_ = 1;  // at rest for the next Show
  std::function<void()> done = std::move(done_);
  done_ = {};
  Node().SetActive(false);
  if (done) done();
}

}  // namespace engine::ui
