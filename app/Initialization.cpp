/*
 * Forwards the component's creation step to the canvas name lookup's initialiser.
 */
#include "app/Initialization.h"

#include "util/CommonUtils.h"

namespace slimetoy {

void Initialization::OnCreate() { CommonUtils::FindInCanvasInit(); }

}  // namespace slimetoy
