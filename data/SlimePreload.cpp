#include "data/SlimePreload.h"

#include "data/Budgets.h"
#include "data/ChildElement.h"
#include "data/MainData.h"
#include "data/NrbfDecoder.h"
#include "engine/core/Preload.h"

namespace slimetoy {
namespace {

// The assets applying the record loads: the material and its textures (by name).
void AddNames(const std::optional<MaterialData>& m, std::vector<std::string>& refs) {
  if (!m) return;
  if (m->name && !m->name->empty()) refs.push_back("Materials/" + *m->name);
  // Null and empty texture names are skipped, as they name nothing to load.
  for (const auto* tx : {&m->mainTx, &m->normalTx, &m->detailAlbedoTx, &m->metallicTx})
    if (*tx && !(*tx)->empty()) refs.push_back(**tx);
}

}  // namespace

void RegisterSlimePreload() {
  engine::Preload::RegisterKind<MainData>(
      ".sdata", {}, budgets::kSlimeFileBytes.limit, [](std::span<const uint8_t> bytes, const std::string&, std::vector<std::string>& refs) {
        // Over a budget: not kept, so the loader reads it and reports why.
        auto data = std::make_shared<MainData>(nrbf::Decode(bytes));
        CheckSlimeBudgets(*data);
        AddNames(data->slimeMat1, refs);
        AddNames(data->slimeMat2, refs);
        if (data->decoData)
          for (const auto& set : *data->decoData) {
            if (!set) continue;
            if (set->childObject != std::string()) refs.push_back(ChildElement::kTemplatePath);
            if (set->childMaterials)
              for (const auto& m : *set->childMaterials) AddNames(m, refs);
          }
        return std::shared_ptr<void>(data);
      });
}

}  // namespace slimetoy
