// UIElementButton: the component on every option button of the workshop.
// It binds the button to one option record of the catalogue, draws the
// record on the button (picture, swatch or swatches, the lock marker), names
// the button's node after the option, and keeps the option's lock in the
// preferences store (the option's name is its unlock key; 1 means unlocked).
//
// Named parts, found depth-first below the button's node: "Image" (bases and
// decorations: the option's picture), "WatchVideo" (all: the lock marker,
// whose widget is disabled once unlocked), "MainColor" / "ColorNone" /
// "Color" (colours: the swatch group, the no-colour marker, the swatch),
// "Color0".."Color2" (decoration colours: one swatch per material slot).
#pragma once

#include <string>

#include "create/UIElement.h"
#include "engine/core/Component.h"

namespace slimetoy {

class UIElementButton : public engine::CloneableComponent<UIElementButton> {
 public:
  // The option this button stands for; null on a template. Points into the
  // catalogue (InitializationData), which lives as long as the scene.
  UIElement* uiElement = nullptr;

  // uiElement as the subtype of its row (the caller knows the row): null
  // when the record is of another type.
  UIElementProto* Proto() const { return dynamic_cast<UIElementProto*>(uiElement); }
  UIElementColor* Color() const { return dynamic_cast<UIElementColor*>(uiElement); }
  UIElementDeco* Deco() const { return dynamic_cast<UIElementDeco*>(uiElement); }
  UIElementDecoColor* DecoColor() const { return dynamic_cast<UIElementDecoColor*>(uiElement); }

  // Binds the button to `ce`, draws it and, unless `namePrefix` is empty,
  // names the node namePrefix + "-" + the option's suffix (the label with
  // line breaks as blanks for bases and decorations, the name for colours).
  // Error "Unfamiliar number of colors in UIColorData" for a decoration
  // colour without exactly three colours; ArgumentError "Invalid element
  // type: NAME" for a record of no known type.
  void SetElementData(UIElement& ce, const std::string& namePrefix);
  // Draws the colour button's swatch ("Color") in `color`.
  void ShowSwatch(engine::Rgba color);
  // The preferences-store integer under the option's name, 0 when absent;
  // only 1 means unlocked.
  int isUnlocked() const;
  // Stores 1 under the option's name and disables the lock marker's widget.
  void SetUnlocked();

 private:
  void HideLockIfUnlocked();
};

}  // namespace slimetoy
