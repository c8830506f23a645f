// Share strings: the bytes of a slime file, raw-DEFLATE compressed (level 6)
// and written in URL-safe Base64.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace slimetoy {

std::string EncodeShareString(std::span<const uint8_t> fileBytes);
// The file bytes back. Throws engine::FormatError for text that is not
// URL-safe Base64 and for corrupt compressed data; InflateLimitError (a
// FormatError) when the bytes would exceed `maxSize`.
std::vector<uint8_t> DecodeShareString(std::string_view text, size_t maxSize);

}  // namespace slimetoy
