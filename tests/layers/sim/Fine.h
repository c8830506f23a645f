#include "engine/gfx/Mesh.h"
#include "ui/FillBar.h"
#include "data/MainData.h"
