// Initialization: the main scene's first component. Its creation step makes
// the interface canvas searchable by name (CommonUtils::FindInCanvasInit), so
// it must come before every creation step that looks nodes up in the canvas
// (give it the lowest order in the scene).
#pragma once

#include "engine/core/Component.h"

namespace slimetoy {

class Initialization : public engine::Component {
 public:
  void OnCreate() override;
};

}  // namespace slimetoy
