// Raised when an asset a slime record names (material, texture, decoration
// template) cannot be found while raising is enabled, that is while a slime
// imported from a share string is applied. Otherwise such a miss is a warning.
#pragma once

#include <exception>
#include <string>

#include "engine/core/Errors.h"

namespace slimetoy {

class MissingMaterialElementException : public engine::Error {
 public:
  explicit MissingMaterialElementException(const std::string& message, std::exception_ptr inner = nullptr)
      : engine::Error(message), inner_(std::move(inner)) {}
  // The error that caused this one, if any.
  const std::exception_ptr& Inner() const { return inner_; }

  // False at start; true only while a share-string import is applied.
  static inline bool isEnabled = false;
  // Raises with `message` when isEnabled, else logs it as a warning.
  static void throwIfEnabled(const std::string& message);

 private:
  std::exception_ptr inner_;
};

}  // namespace slimetoy
