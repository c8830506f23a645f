/*
 * Reduces flags set by pointer and selection callbacks to one state, and turns that state into a
 * tint. OnUpdate moves the shown tint toward the wanted one and writes it to the target graphic
 * every frame, so a tint set on that graphic from elsewhere is overwritten. A press skips the
 * fade, as does the first update after enabling.
 */
#include "engine/ui/Selectable.h"

#include <cmath>

#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"

namespace engine::ui {

// Hover, press and selection are not copied, and snap_ starts true, so the copy takes its first
// look without a fade.
Selectable::Selectable(const Selectable& o)
    : CloneableComponent<Selectable>(o),
      PointerHandler(),
      interactable(o.interactable),
      transition(o.transition),
      colors(o.colors),
      disabledAlpha(o.disabledAlpha),
      targetGraphic(o.targetGraphic.CopyFor(o.Node())) {}

bool Selectable::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && GroupsAllowInteraction(Node());
}

SelectionState Selectable::CurrentState() const {
  // The order sets the priority: disabled hides every other state, and a press outranks hover,
  // which outranks selection.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  if (hovered_) return SelectionState::Highlighted;
  if (selected_) return SelectionState::Selected;
  return SelectionState::Normal;
}

Graphic* Selectable::TargetGraphic() const {
  // Once a reference is set, its result is returned as it is, with no fallback to the own node.
  if (targetGraphic.IsSet()) return targetGraphic.Get(Node());
  return Node().GetComponent<Graphic>();
}

float Selectable::SubtreeAlpha(bool groupsAllow) const {
  if (transition != Transition::ColorTint) return 1;
  return interactable && groupsAllow ? 1.0f : disabledAlpha;
}

Rgba Selectable::TargetTint() const {
  if (transition != Transition::ColorTint) return Rgba::White();
  Rgba c;
  switch (CurrentState()) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  return c * colors.colorMultiplier;
}

void Selectable::SnapLook() { snap_ = true; }

void Selectable::OnUpdate() {
  Graphic* g = TargetGraphic();
  if (!g) return;
  const Rgba want = TargetTint();
  // The duration is a divisor in the fade, so zero or less must take this branch.
  if (snap_ || colors.fadeDuration <= 0) {
    shownTint_ = want;
    snap_ = false;
  } else if (shownTint_ != want) {
    // Exponential approach: reaches the new look in about fadeDuration.
    const float k = 1.0f - std::exp(-Time::UnscaledDelta() * 4.0f / colors.fadeDuration);
    shownTint_ = Rgba::Lerp(shownTint_, want, k);
  }
  g->tint = shownTint_;
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  // A press shows at once, even within the frame.
  if (Graphic* g = TargetGraphic()) g->tint = shownTint_ = TargetTint();
}

// Cleared without asking IsInteractable, so a widget disabled during a press doesn't stay pressed.
void Selectable::OnPointerUp(PointerEventData&) { pressed_ = false; }
void Selectable::OnPointerEnter(PointerEventData&) { hovered_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { hovered_ = false; }
void Selectable::OnSelect() { selected_ = true; }
void Selectable::OnDeselect() { selected_ = false; }

void Selectable::OnEnable() { snap_ = true; }

void Selectable::OnDisable() {
  pressed_ = hovered_ = false;
  // The tint is taken off the graphic because OnUpdate may no longer correct it; snap_ then avoids
  // a fade from the old look.
  if (Graphic* g = TargetGraphic()) g->tint = Rgba::White();
  snap_ = true;
}

}  // namespace engine::ui
