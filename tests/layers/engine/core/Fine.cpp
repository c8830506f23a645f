#include "engine/core/Math.h"
#include "Local.h"
