/*
 * Pointer clicks and direct calls to Click() take the same path, so both respect IsInteractable()
 * and run named handlers before listeners.
 */
#include "engine/ui/Button.h"

#include "engine/core/SceneNode.h"
#include "engine/ui/Handlers.h"

namespace engine::ui {

Button::Button(const Button& o) : Cloneable<Button, Selectable>(o), onClickHandlers(o.onClickHandlers) {}

void Button::Click() {
  if (!IsInteractable()) return;
  HandlerCall call;
  call.sender = this;
  if (!onClickHandlers.empty()) InvokeHandlers(onClickHandlers, call, "onClick of \"" + Node().Name() + "\"");
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) { Click(); }

}  // namespace engine::ui
