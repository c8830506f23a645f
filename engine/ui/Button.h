// Button: a selectable that fires onClick when a press is released over it
// (and not dragged away into a scroll). Listeners added from code can be
// removed again by the id AddListener returns; handler names bound in a scene
// file (onClickHandlers) run first, then the listeners.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Cloneable.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Cloneable<Button, Selectable> {
 public:
  Button() = default;
  // Copies settings and bound handler names; listeners added from code stay with the original.
  Button(const Button& o);

  Event<> onClick;
  std::vector<std::string> onClickHandlers;

  // What a click does: fires the handlers and listeners if interactable.
  void Click();

  unsigned PointerEvents() const override { return kDown | kHover | kClick; }
  void OnPointerClick(PointerEventData& e) override;
};

}  // namespace engine::ui
