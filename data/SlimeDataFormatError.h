// Raised when bytes cannot be decoded as a slime description.
#pragma once

#include "engine/core/Errors.h"

namespace slimetoy {

class SlimeDataFormatError : public engine::FormatError {
 public:
  using engine::FormatError::FormatError;
};

}  // namespace slimetoy
