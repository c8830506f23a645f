#include "data/Budgets.h"

#include <algorithm>

#include "data/MainData.h"
#include "engine/core/Errors.h"
#include "engine/gfx/ImageCodec.h"

namespace slimetoy {

std::string OverBudget(const Budget& budget, std::string_view what, uint64_t actual) {
  return std::string(what) + ": " + std::to_string(actual) + " " + std::string(budget.unit) + ", over the budget \"" +
         std::string(budget.name) + "\" of " + std::to_string(budget.limit) + " " + std::string(budget.unit);
}

namespace {

struct TextureTally {
  uint64_t bytes = 0;

  void Add(const std::optional<MaterialData>& m, const std::string& where) {
    if (!m || !m->userTexturePng) return;
    const std::string what = "the embedded texture of " + where;
    engine::ImageCodec::Size size;
    try {
      size = engine::ImageCodec::PngSize(*m->userTexturePng);
    } catch (const engine::FormatError&) {
      return;  // not a PNG: it is never decoded (applying warns and uses none)
    }
    const uint64_t side = std::max(size.width, size.height);
    if (side > budgets::kTextureSide.limit) throw SlimeBudgetError(OverBudget(budgets::kTextureSide, what, side));
    bytes += size.width * size.height * 4;
    if (bytes > budgets::kSlimeTextureBytes.limit)
      throw SlimeBudgetError(OverBudget(budgets::kSlimeTextureBytes, "the decoded textures, with " + what, bytes));
  }
  void Add(const MaterialDataArray& list, const std::string& where) {
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) Add((*list)[i], where + " material " + std::to_string(i + 1));
  }
};

}  // namespace

void CheckSlimeBudgets(const MainData& data) {
  TextureTally textures;
  textures.Add(data.slimeMat1, "the slime's first material");
  textures.Add(data.slimeMat2, "the slime's second material");
  textures.Add(data.childMaterials, "the slime's decoration");
  uint64_t decorations = 0;
  if (data.decoData)
    for (size_t i = 0; i < data.decoData->size(); ++i) {
      const auto& set = (*data.decoData)[i];
      if (!set) continue;
      textures.Add(set->childMaterials, "decoration set " + std::to_string(i + 1));
      decorations += static_cast<uint64_t>(std::max(set->childCount, 0));
      if (decorations > budgets::kDecorations.limit)
        throw SlimeBudgetError(OverBudget(budgets::kDecorations, "decorations over all sets", decorations));
    }
}

}  // namespace slimetoy
