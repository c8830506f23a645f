// Scene-wide render settings.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class RenderSettings {
 public:
  // Light added to every lit surface, whatever its orientation.
  static inline Rgba ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
};

}  // namespace engine
