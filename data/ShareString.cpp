/*
 * Converts slime file bytes to share text and back; decoding undoes the two encoding steps in
 * reverse order.
 */
#include "data/ShareString.h"

#include "data/RawDeflate.h"
#include "engine/core/Errors.h"
#include "util/Base64.h"

namespace slimetoy {

std::string EncodeShareString(std::span<const uint8_t> fileBytes) {
  return commonutils_io::Base64UriSafeEncode(DeflateRaw(fileBytes, 6));
}

std::vector<uint8_t> DecodeShareString(std::string_view text, size_t maxSize) {
  // Outside the try, so an error from here passes on without the prefix added below.
  std::vector<uint8_t> compressed = commonutils_io::Base64UriSafeDecode(text);
  try {
    return InflateRaw(compressed, maxSize);
  } catch (const InflateLimitError& e) {
    // Rethrown as its own type so that callers can still tell the limit from corruption.
    throw InflateLimitError(std::string("Invalid share string: ") + e.what());
  } catch (const engine::FormatError& e) {
    throw engine::FormatError(std::string("Invalid share string: ") + e.what());
  }
}

}  // namespace slimetoy
