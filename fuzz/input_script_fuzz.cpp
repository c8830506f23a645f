// Fuzzes input scripts (slimetoy --script FILE). Any input must parse or raise
// FormatError; a parsed script never runs backwards in time.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/InputScript.h"
#include "engine/core/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto script = slimetoy::InputScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    if (script.FrameCount() < 0) std::abort();
  } catch (const engine::FormatError&) {
  }
  return 0;
}
