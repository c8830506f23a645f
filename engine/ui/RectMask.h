// RectMask: clips everything below its node to the node's rectangle, both
// when drawn (scissor) and when hit by ray casts. Scroll view viewports carry one.
#pragma once

#include "engine/core/Component.h"

namespace engine::ui {

class RectMask : public CloneableComponent<RectMask> {};

}  // namespace engine::ui
