// Fuzzes material asset files (Materials/NAME.mat.json): JSON text, then the
// material reader with texture look-ups in a small asset folder. Any input
// must give a material or raise FormatError.
#include <cstdint>
#include <string_view>

#include "engine/core/Errors.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Resources.h"
#include "engine/gfx/AssetFiles.h"
#include "fuzz/FuzzAssets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  fuzzsupport::AssetFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto json = engine::json::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "material");
    engine::MaterialFromJson(json, "Fuzz");
  } catch (const engine::FormatError&) {
  }
  engine::Resources::UnloadUnusedAssets();
  return 0;
}
