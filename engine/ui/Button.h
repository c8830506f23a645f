// Button: a selectable that fires onClick when a press is released over it
// (and not dragged away into a scroll). Listeners added from code can be
// removed again by the id AddListener returns; handler names bound in a scene
// file (onClickHandlers) run first, then the listeners. While pressed it is
// drawn a little smaller (pressScale, eased in and out over a few frames); the
// squash is only drawn: its area for presses and the click stay as they are.
#pragma once

#include <functional>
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
  float pressScale = 0.94f;     // drawn size while pressed; 1: no squash
  float squashSeconds = 0.08f;  // about how long the squash takes to come and go
  // For a button whose click copies text: the text a click now would put on
  // the clipboard (set from code; stays with the original, as listeners do).
  // The click's listeners still copy it; a browser, which lets a page write
  // the clipboard only within the user's own gesture, has the page write it
  // during the touch or click event, before the toy's frame runs the click.
  std::function<std::string()> copies;

  // What a click does: fires the handlers and listeners if interactable.
  void Click();
  // The size it is drawn at now (1 at rest), around its rectangle's centre.
  float VisualScale() const { return visualScale_; }

  unsigned PointerEvents() const override { return kDown | kHover | kClick; }
  void OnPointerClick(PointerEventData& e) override;
  void OnUpdate() override;
  void OnDisable() override;

 private:
  float visualScale_ = 1;
};

}  // namespace engine::ui
