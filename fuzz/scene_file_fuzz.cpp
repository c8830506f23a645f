// Fuzzes scene files (Scenes/NAME.scene.json): JSON text, then the scene
// builder with the engine's own components (asset look-ups in a small asset
// folder). Any input must build or raise FormatError, and a failed build
// must leave the scene empty.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Errors.h"
#include "engine/core/JsonValues.h"
#include "engine/core/RenderSettings.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "fuzz/FuzzAssets.h"
#include "fuzz/FuzzComponents.h"

namespace {

const engine::Rgba kAmbientLight = engine::RenderSettings::ambientLight;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  fuzzsupport::AssetFolder();
  fuzzsupport::RegisterNodeComponents();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    engine::Scene scene("Fuzz");
    try {
      engine::SceneLoader::Build(
          scene, engine::json::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "scene"));
    } catch (const engine::FormatError&) {
      if (!scene.Roots().empty()) std::abort();  // a failed build leaves nothing behind
    }
  }
  engine::RenderSettings::ambientLight = kAmbientLight;  // the next input starts afresh
  engine::Resources::UnloadUnusedAssets();
  return 0;
}
