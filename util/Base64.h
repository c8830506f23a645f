// The Base64 helpers of CommonUtils (the standard alphabet, a variant without
// "/" for labels, and the URL-safe variant of share strings). Decoders throw
// engine::FormatError for data that is not Base64.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace slimetoy::commonutils_io {

// Standard Base64 with "=" padding.
std::string Base64EncodeBytes(std::span<const uint8_t> bytes);
// Standard Base64 (padding required; spaces, tabs and line breaks ignored).
std::vector<uint8_t> Base64DecodeBytes(std::string_view data);

// Base64 of the text's UTF-8 bytes, and back (ill-formed UTF-8 becomes U+FFFD).
std::string Base64Encode(std::string_view text);
std::string Base64Decode(std::string_view data);

// Base64Encode with "/" replaced by "_" ("+" and "=" stay), and back.
std::string Base64NoSlashEncode(std::string_view text);
std::string Base64NoSlashDecode(std::string_view data);

// URL-safe Base64: "+" -> "-", "/" -> "_", no trailing "=". The decoder also
// takes padded text; a length of 1 modulo 4 is a format error.
std::string Base64UriSafeEncode(std::span<const uint8_t> bytes);
std::vector<uint8_t> Base64UriSafeDecode(std::string_view text);

}  // namespace slimetoy::commonutils_io
