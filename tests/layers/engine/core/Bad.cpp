#include "engine/core/Math.h"
  #  include "engine/gfx/Mesh.h"
