// Text: the data model of a text widget, a string shown in one colour.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine::ui {

class Text : public CloneableComponent<Text> {
 public:
  std::string text;
  Rgba color = Rgba::Black();
};

}  // namespace engine::ui
