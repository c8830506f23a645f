// Selectable: base of the widgets a user operates (buttons, toggles,
// sliders, input fields). It tracks hover, press and the interactable state
// (its own flag, its enabled state and every canvas group above) and shows
// them on its target graphic with a colour tint; a disabled selectable also
// fades what lies below it by disabledAlpha.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/core/NodeRef.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

enum class Transition { None, ColorTint };
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

struct ColorBlock {
  Rgba normalColor{1, 1, 1, 1};
  Rgba highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Rgba pressedColor{0.82f, 0.82f, 0.86f, 1};
  Rgba selectedColor{1, 1, 1, 1};
  Rgba disabledColor{0.86f, 0.86f, 0.86f, 1};
  float colorMultiplier = 1;
  float fadeDuration = 0.08f;  // seconds from one look to the next
};

class Selectable : public CloneableComponent<Selectable>, public PointerHandler {
 public:
  Selectable() = default;
  Selectable(const Selectable& o);

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  float disabledAlpha = 0.55f;     // alpha of the subtree while not interactable (ColorTint only)
  Ref<Graphic> targetGraphic;      // unset: the first graphic on the own node

  // Own flag, enabled on an active node, and every canvas group above allowing it.
  bool IsInteractable() const;
  SelectionState CurrentState() const;
  bool IsPressed() const { return pressed_; }
  Graphic* TargetGraphic() const;
  // Alpha multiplier for the subtree when drawn (`groupsAllow`: what the groups say).
  float SubtreeAlpha(bool groupsAllow) const;

  unsigned PointerEvents() const override { return kDown | kHover; }
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

  // Jumps to the look of the current state (no fade).
  void SnapLook();

 protected:
  bool selected_ = false;

 private:
  Rgba TargetTint() const;
  bool pressed_ = false;
  bool hovered_ = false;
  Rgba shownTint_ = Rgba::White();
  bool snap_ = true;
};

}  // namespace engine::ui
