/*
 * Runs a button's click and eases its drawn scale towards the pressed or resting size each frame.
 * Pointer clicks and calls from code share one path, which does nothing unless the button is
 * interactable.
 */
#include "engine/ui/Button.h"

#include <cmath>

#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/ui/Handlers.h"

namespace engine::ui {

Button::Button(const Button& o)
    : Cloneable<Button, Selectable>(o),
      onClickHandlers(o.onClickHandlers),
      pressScale(o.pressScale),
      squashSeconds(o.squashSeconds) {}

void Button::Click() {
  if (!IsInteractable()) return;
  HandlerCall call;
  call.sender = this;
  if (!onClickHandlers.empty()) InvokeHandlers(onClickHandlers, call, "onClick of \"" + Node().Name() + "\"");
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) { Click(); }

void Button::OnUpdate() {
  Selectable::OnUpdate();
  const float want = IsPressed() && IsInteractable() ? pressScale : 1.0f;
  if (visualScale_ == want) return;
  if (squashSeconds <= 0) {
    visualScale_ = want;
    return;
  }
  // Exponential approach, eased by nature; snapped when close enough to see no difference.
  const float k = 1.0f - std::exp(-Time::UnscaledDelta() * 3.0f / squashSeconds);
  // At 0.08 s and a 1/60 s frame, k is about 0.46, so the first step goes from 1 to about 0.972.
  visualScale_ += (want - visualScale_) * k;
  if (std::fabs(visualScale_ - want) < 0.002f) visualScale_ = want;
}

void Button::OnDisable() {
  Selectable::OnDisable();
  // No easing here: a button enabled again starts at full size.
  visualScale_ = 1;
}

}  // namespace engine::ui
