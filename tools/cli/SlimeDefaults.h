// Slime descriptions written as the difference from a file of defaults, so
// that a shipped slime's source shows only what makes it itself. The
// defaults file holds one object per record kind:
//   {"slime": {MainData members}, "material": {MaterialData members},
//    "decoration": {ChildElementData members}, "decorationMaterial": {...}}
// "slime" lies under the whole description, "material" under slimeMat1 and
// slimeMat2, "decoration" under every decoData entry, and "decorationMaterial"
// laid over "material" under every entry of its childMaterials. Objects are
// merged member by member (the description wins); any other value, arrays
// and null included, replaces the default whole.
#pragma once

#include <nlohmann/json.hpp>

namespace slimetoy::cli {

// The description with the defaults filled in. FormatError when `defaults`
// has a member other than the four above, or one of them is not an object.
nlohmann::json WithDefaults(const nlohmann::json& description, const nlohmann::json& defaults);

}  // namespace slimetoy::cli
