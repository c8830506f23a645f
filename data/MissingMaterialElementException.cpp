/*
 * Turns a missing asset into an exception or a logged warning, depending on one shared flag.
 */
#include "data/MissingMaterialElementException.h"

#include "engine/core/Log.h"

namespace slimetoy {

void MissingMaterialElementException::throwIfEnabled(const std::string& message) {
  if (isEnabled) throw MissingMaterialElementException(message);
  engine::log::Warning(message);
}

}  // namespace slimetoy
