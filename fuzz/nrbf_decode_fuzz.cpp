// Fuzzes the slime file decoder. Any input must decode or raise
// SlimeDataFormatError; a decoded record must survive a write and a re-read
// unchanged; a stream the direct path takes must decode the same in the graph
// path.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "data/NrbfDecodePaths.h"
#include "data/NrbfDecoder.h"
#include "data/NrbfEncoder.h"
#include "data/SlimeDataFormatError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  slimetoy::MainData direct;
  if (slimetoy::nrbf::DecodeDirect(bytes, direct)) {
    try {
      if (slimetoy::nrbf::Encode(slimetoy::nrbf::DecodeGraph(bytes)) != slimetoy::nrbf::Encode(direct)) std::abort();
    } catch (const slimetoy::SlimeDataFormatError&) {
      std::abort();  // the direct path took a stream the graph path refuses
    }
  }
  slimetoy::MainData record;
  try {
    record = slimetoy::nrbf::Decode(bytes);
  } catch (const slimetoy::SlimeDataFormatError&) {
    return 0;
  }
  std::vector<uint8_t> once = slimetoy::nrbf::Encode(record);
  std::vector<uint8_t> twice = slimetoy::nrbf::Encode(slimetoy::nrbf::Decode(once));
  if (once != twice) std::abort();  // a written record must read back as written
  return 0;
}
