#include "engine/ui/ScreenTransition.h"

#include <algorithm>

#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"

namespace engine::ui {
namespace {

// Cubic ease out on the way in; the way out runs it backwards (ease in).
float Eased(float t) {
  const float u = 1 - std::clamp(t, 0.0f, 1.0f);
  return 1 - u * u * u;
}

}  // namespace

void ScreenTransition::Show() {
  hiding_ = false;
  done_ = {};
  ghostStart_ = -1;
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

float ScreenTransition::Opacity() const { return Eased(t_); }

bool ScreenTransition::Ghosting() const {
  return ghostStart_ >= 0 && seconds > 0 && Time::UnscaledNow() - ghostStart_ < seconds && !Node().ActiveSelf();
}

float ScreenTransition::GhostOpacity() const {
  if (ghostStart_ < 0 || seconds <= 0) return 0;
  // From where the fade in had got to, back along the same curve.
  const float t = ghostFrom_ - (Time::UnscaledNow() - ghostStart_) / seconds;
  return Eased(t);
}

void ScreenTransition::OnEnable() {
  const bool first = !enabledOnce_;
  enabledOnce_ = true;
  updatedSinceEnable_ = false;
  if (!onActivation || first || seconds <= 0) return;
  ghostStart_ = -1;
  hiding_ = false;
  t_ = 0;
  running_ = true;
}

void ScreenTransition::OnDisable() {
  if (!onActivation || hiding_) return;
  // Only its own deactivation leaves a picture behind: a parent that goes
  // takes it along, unseen.
  const SceneNode* parent = Node().Parent();
  // Nor does a panel that was never on screen (hidden as the scene starts).
  if (Node().ActiveSelf() || (parent && !parent->ActiveInHierarchy()) || !Enabled() || !updatedSinceEnable_) {
    ghostStart_ = -1;
    return;
  }
  ghostFrom_ = std::clamp(t_, 0.0f, 1.0f);
  ghostStart_ = Time::UnscaledNow();
  running_ = false;
  t_ = 1;
}

void ScreenTransition::OnUpdate() {
  updatedSinceEnable_ = true;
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
  std::function<void()> done = std::move(done_);
  done_ = {};
  Node().SetActive(false);  // still hiding: the fade out is done, no ghost follows
  running_ = hiding_ = false;
  t_ = 1;  // at rest for the next Show
  if (done) done();
}

}  // namespace engine::ui
