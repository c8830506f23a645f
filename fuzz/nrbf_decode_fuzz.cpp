// Fuzzes the slime file decoder. Any input must decode or raise
// SlimeDataFormatError; a decoded record must survive a write and a re-read
// unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "data/NrbfDecoder.h"
#include "data/NrbfEncoder.h"
#include "data/SlimeDataFormatError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  slimetoy::MainData record;
  try {
    record = slimetoy::nrbf::Decode(std::span<const uint8_t>(data, size));
  } catch (const slimetoy::SlimeDataFormatError&) {
    return 0;
  }
  std::vector<uint8_t> once = slimetoy::nrbf::Encode(record);
  std::vector<uint8_t> twice = slimetoy::nrbf::Encode(slimetoy::nrbf::Decode(once));
  if (once != twice) std::abort();  // a written record must read back as written
  return 0;
}
