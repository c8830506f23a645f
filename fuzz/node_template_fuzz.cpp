// Fuzzes node templates (Meshes/NAME.node.json): JSON text, the node format
// with the engine's own components (asset look-ups in a small asset folder),
// then a copy of the template in a scene. Any input must build or raise
// FormatError.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Errors.h"
#include "engine/core/JsonValues.h"
#include "engine/core/NodeTemplate.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "fuzz/FuzzAssets.h"
#include "fuzz/FuzzComponents.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  fuzzsupport::AssetFolder();
  fuzzsupport::RegisterNodeComponents();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::shared_ptr<engine::NodeTemplate> node;
  try {
    node = engine::NodeTemplate::FromJson(
        engine::json::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "template"));
  } catch (const engine::FormatError&) {
    engine::Resources::UnloadUnusedAssets();
    return 0;
  }
  {
    engine::Scene scene("Fuzz");
    engine::SceneNode& copy = node->Instantiate(scene);
    if (copy.Name() != node->Name() + " (Clone)") std::abort();
  }
  node.reset();
  engine::Resources::UnloadUnusedAssets();
  return 0;
}
