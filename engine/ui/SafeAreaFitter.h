// SafeAreaFitter: keeps its rectangle inside the screen's safe area (clear
// of notches, rounded corners and home indicators): each edge it is told to
// fit is anchored where the safe area's edge lies inside the parent
// rectangle, with no offset. Runs in every layout pass, so it follows
// rotations, resizes and Screen::SetSafeArea overrides.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine::ui {

class SafeAreaFitter : public CloneableComponent<SafeAreaFitter>, public LayoutDriver {
 public:
  bool fitLeft = true, fitRight = true, fitTop = true, fitBottom = true;
  void LayoutSize() override;
};

}  // namespace engine::ui
