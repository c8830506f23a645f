// The option records of the creation workshop's catalogue: every base,
// colour, decoration and decoration colour the workshop offers is one of
// these, set in the main scene (InitializationData) and shown as a button.
// Records only: the buttons and what choosing an option does live with the
// workshop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace slimetoy {

struct UIElement {
  enum class ElemType : int32_t {
    proto = 0,      // a base (UIElementProto)
    child = 1,      // a decoration (UIElementDeco)
    color = 2,      // a colour (UIElementColor)
    decocolor = 3,  // a decoration colour (UIElementDecoColor)
  };

  // The option's identifier and its unlock key in the preferences store; for
  // a base the slime to load, for a decoration the slime description whose
  // first decoration set is used.
  std::string name;
  // Label of a base or decoration; names the button's node (line breaks
  // become blanks). The decoration labelled "ChildDecoNone" is the empty one.
  std::string buttonLabel;
  // Picture on base and decoration buttons: a texture asset path such as
  // "UIImages/Creation/Creation1" (Resources::Load<Texture2D>); "" for none.
  std::string buttonImage;

  ElemType Type() const { return type; }

  virtual ~UIElement() = default;

 protected:
  explicit UIElement(ElemType t) : type(t) {}
  UIElement(const UIElement&) = default;
  UIElement& operator=(const UIElement&) = default;

  ElemType type;  // set by each record type's constructor
};

struct UIElementProto : UIElement {
  UIElementProto() : UIElement(ElemType::proto) {}
  // Tint given to the slime's texture when this base is chosen.
  engine::Rgba color;
};

struct UIElementColor : UIElement {
  UIElementColor() : UIElement(ElemType::color) {}
  // Carried with the record; the workshop reads buttonColor.
  engine::Rgba color;
  // The swatch on the button and the tint applied when the colour is chosen.
  engine::Rgba buttonColor;
};

struct UIElementDeco : UIElement {
  UIElementDeco() : UIElement(ElemType::child) {}
  // The preview shows the materials white; with the default colours the
  // decoration takes the slime's hue.
  bool childAutoColor = false;
  // Kept with the choice; no behaviour depends on it.
  bool childOverrideSound = false;
  // The colour panel shows no colour list.
  bool childSingleColor = false;
};

struct UIElementDecoColor : UIElement {
  UIElementDecoColor() : UIElement(ElemType::decocolor) {}
  // One colour per decoration material slot 0, 1, 2: exactly three.
  std::vector<engine::Rgba> colors;
  // This option stands for the decoration's own colours.
  bool defaultColor = false;
};

}  // namespace slimetoy
