#include "data/Budgets.h"

#include <algorithm>

#include "data/MainData.h"
#include "engine/core/Errors.h"
#include "engine/gfx/ImageCodec.h"

namespace slimetoy {

namespace {

// Bytes from a megabyte up as megabytes with one decimal, else as they are.
std::string Amount(uint64_t value, std::string_view unit) {
  if (unit == "bytes" && value >= (uint64_t{1} << 20)) {
    const uint64_t tenths = value * 10 / (uint64_t{1} << 20);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
  }
  return std::to_string(value) + " " + std::string(unit);
}

}  // namespace

std::string OverBudget(const Budget& budget, std::string_view what, uint64_t actual) {
  const std::string amount = Amount(actual, budget.unit);
  return (what.empty() ? amount : std::string(what) + " of " + amount) + ", over the budget \"" +
         std::string(budget.name) + "\" (" + Amount(budget.limit, budget.unit) + ")";
}

namespace {

struct TextureTally {
  uint64_t bytes = 0;

  void Add(const std::optional<MaterialData>& m) {
    if (!m || !m->userTexturePng) return;
    engine::ImageCodec::Size size;
    try {
      size = engine::ImageCodec::PngSize(*m->userTexturePng);
    } catch (const engine::FormatError&) {
      return;  // not a PNG: it is never decoded (applying warns and uses none)
    }
    const uint64_t side = std::max(size.width, size.height);
    if (side > budgets::kTextureSide.limit) throw SlimeBudgetError(OverBudget(budgets::kTextureSide, "a texture", side));
    bytes += size.width * size.height * 4;  // sides up to the budget: no overflow
  }
  void Add(const MaterialDataArray& list) {
    if (list)
      for (const auto& m : *list) Add(m);
  }
};

}  // namespace

void CheckSlimeBudgets(const MainData& data) {
  TextureTally textures;
  textures.Add(data.slimeMat1);
  textures.Add(data.slimeMat2);
  textures.Add(data.childMaterials);
  uint64_t decorations = 0;
  if (data.decoData)
    for (const auto& set : *data.decoData) {
      if (!set) continue;
      textures.Add(set->childMaterials);
      decorations += static_cast<uint64_t>(std::max(set->childCount, 0));
    }
  // Totals, so the message says how far over the slime is.
  if (textures.bytes > budgets::kSlimeTextureBytes.limit)
    throw SlimeBudgetError(OverBudget(budgets::kSlimeTextureBytes, "textures", textures.bytes));
  if (decorations > budgets::kDecorations.limit)
    throw SlimeBudgetError(OverBudget(budgets::kDecorations, "", decorations));
}

}  // namespace slimetoy
