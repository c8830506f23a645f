// Fuzzes share-string import: URL-safe Base64, bounded raw inflate, then the
// slime file decoder, as DataStorage::CreateSlimeDataFromBase64Compressed
// runs them. Any input must import or raise a format error.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "data/DataStorage.h"
#include "data/NrbfDecoder.h"
#include "data/ShareString.h"
#include "engine/core/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    std::vector<uint8_t> bytes = slimetoy::DecodeShareString(text, slimetoy::DataStorage::kMaxShareInflatedSize);
    slimetoy::nrbf::Decode(bytes);
  } catch (const engine::FormatError&) {  // SlimeDataFormatError included
  }
  return 0;
}
