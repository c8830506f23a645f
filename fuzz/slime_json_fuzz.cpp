// Fuzzes the JSON form of slime descriptions (the input of slimetoy-cli
// build). Any input must read or raise FormatError; a record read once must
// print, read and print again to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Errors.h"
#include "tools/cli/SlimeJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  slimetoy::MainData record;
  try {
    record = slimetoy::cli::FromJson(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const engine::FormatError&) {
    return 0;
  }
  const std::string once = slimetoy::cli::ToJson(record);
  if (slimetoy::cli::ToJson(slimetoy::cli::FromJson(once)) != once) std::abort();
  return 0;
}
