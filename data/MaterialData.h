// The stored description of one material, referred to by asset name. Plain
// data: members in declared order, which is also their order in slime files.
// Strings and the byte array are nullable as in the file (nullopt = null).
// Default-constructed = all zero, as a decoded record that lacks every member.
#pragma once

#include "data/Budgets.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <memory>

#include "data/SerializableColor.h"
#include "data/SerializableVector3.h"

namespace engine {
class Material;
class Texture2D;
}  // namespace engine

namespace slimetoy {

struct MaterialData {
  std::optional<std::string> name;            // asset "Materials/" + name; "" = no material
  SerializableColor color;                    // main colour
  std::optional<std::string> mainTx;          // main texture name, "" for none
  std::optional<std::string> normalTx;        // normal map name, "" for none
  std::optional<std::string> detailAlbedoTx;  // detail albedo name, "" for none
  std::optional<std::string> metallicTx;      // metallic/gloss map name, "" for none
  float smoothness = 0;
  float smoothnessMetallic = 0;
  float metallic = 0;
  float normalScale = 0;                      // normal map strength
  SerializableVector3 txOffset;               // main texture offset in x, y; z is 0
  SerializableVector3 txScale;                // main texture scale in x, y; z is 0
  bool isEmission = false;                    // "_EMISSION" keyword on
  SerializableColor emissionColor;
  std::optional<std::vector<uint8_t>> userTexturePng;  // PNG bytes of the user texture ("__user"), else null

  // --- Capture and apply on engine materials (data/MaterialDataApply.cpp) ---
  // Largest user texture accepted (width x height); larger images are
  // refused. Records read from outside are held to the texture budgets
  // before they get here (CheckSlimeBudgets); this is the last line.
  static constexpr uint64_t kMaxUserTexturePixels = budgets::kTextureSide.limit * budgets::kTextureSide.limit;
  MaterialData() = default;
  // Captures `material`; null leaves every member at its zero value.
  explicit MaterialData(const engine::Material* material);
  // A fresh copy of the asset "Materials/" + name with this record applied;
  // null for an empty name, and (after the missing-asset report) when absent.
  std::shared_ptr<engine::Material> GetMaterial() const;
  // Sets this record's colours, textures, floats, offsets and keywords on `material`.
  void Apply(engine::Material& material) const;
  // The texture named `txname` from "Textures/", "UIImages/", "UIImages/Creation/"
  // or "UIImages/Childs/", first hit; null for null or "", or when missing (reported).
  static std::shared_ptr<engine::Texture2D> LoadTexture(const std::optional<std::string>& txname);
  // The colour a material is seen in, as a capture records it: "_EmisColor"
  // for the decoration shader, the main colour for every other.
  static engine::Rgba ColorOf(const engine::Material& material);
  // Gives `material` the colour `c` as Apply does (the main colour and "_EmisColor").
  static void SetColorOf(engine::Material& material, engine::Rgba c);
  // Switches `keyword`, warning when that changes its state.
  static void SetKeyword(engine::Material& material, const std::string& keyword, bool isEnabled);
  // --- end of capture and apply ---

  bool operator==(const MaterialData&) const = default;
};

// An array of materials as files hold it: nullable, with nullable entries.
using MaterialDataArray = std::optional<std::vector<std::optional<MaterialData>>>;

}  // namespace slimetoy
