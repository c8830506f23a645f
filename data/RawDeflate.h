// Raw DEFLATE (RFC 1951: no zlib header or trailer) through zlib, for share strings.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Errors.h"

namespace slimetoy {

// The data would inflate past the caller's limit (a FormatError, told apart
// so a user can hear "too large" rather than "damaged").
class InflateLimitError : public engine::FormatError {
 public:
  using engine::FormatError::FormatError;
};

// Compresses at the given zlib level (share strings use 6).
std::vector<uint8_t> DeflateRaw(std::span<const uint8_t> bytes, int level = 6);
// Inflates one raw DEFLATE stream. Throws engine::FormatError for corrupt or
// cut-off data and for data after the end of the stream; InflateLimitError
// when the output would exceed `maxSize` bytes.
std::vector<uint8_t> InflateRaw(std::span<const uint8_t> bytes, size_t maxSize);

}  // namespace slimetoy
