/*
 * Fills a slime description from a set of defaults by layering JSON objects. The defaults are
 * checked first, then the "slime" layer goes under the whole description, and the material and
 * decoration layers go under the parts found in that merged result. Both inputs stay unchanged,
 * since the work is done on copies.
 */
#include "tools/cli/SlimeDefaults.h"

#include <string>

#include "engine/core/Errors.h"

namespace slimetoy::cli {

namespace {

using Json = nlohmann::json;

// Recurses only where both sides are objects: {"a":{"x":1,"y":2}} under {"a":{"y":3}} gives x 1
// and y 3.
Json Merge(const Json& base, const Json& over) {
  if (!base.is_object() || !over.is_object()) return over;
  Json out = base;
  for (const auto& [key, value] : over.items()) out[key] = out.contains(key) ? Merge(out[key], value) : value;
  return out;
}

// The defaults of one record kind (an empty object when the file has none).
Json Kind(const Json& defaults, const char* kind) {
  auto it = defaults.find(kind);
  if (it == defaults.end()) return Json::object();
  if (!it->is_object()) throw engine::FormatError(std::string("defaults: \"") + kind + "\" must be an object");
  return *it;
}

}  // namespace

Json WithDefaults(const Json& description, const Json& defaults) {
  if (!defaults.is_object()) throw engine::FormatError("defaults: expected an object");
  for (const auto& [key, value] : defaults.items())
    if (key != "slime" && key != "material" && key != "decoration" && key != "decorationMaterial")
      throw engine::FormatError("defaults: unknown record kind \"" + key + "\"");
  const Json material = Kind(defaults, "material"), decoration = Kind(defaults, "decoration");
  const Json decorationMaterial = Merge(material, Kind(defaults, "decorationMaterial"));
  // This has to come before the steps below, so that a material or decoration supplied by the
  // "slime" defaults is filled in too.
  Json out = Merge(Kind(defaults, "slime"), description);
  if (!out.is_object()) return out;  // not a description: the reader says what is wrong
  // A slot that is absent or null stays so; defaults do not create a material.
  for (const char* slot : {"slimeMat1", "slimeMat2"})
    if (out.contains(slot) && out[slot].is_object()) out[slot] = Merge(material, out[slot]);
  if (out.contains("decoData") && out["decoData"].is_array())
    for (Json& set : out["decoData"]) {
      if (!set.is_object()) continue;
      set = Merge(decoration, set);
      if (set.contains("childMaterials") && set["childMaterials"].is_array())
        for (Json& m : set["childMaterials"])
          if (m.is_object()) m = Merge(decorationMaterial, m);
    }
  return out;
}

}  // namespace slimetoy::cli
