// Capture of an engine material into a MaterialData record and the way back.
#include <memory>

#include "data/MaterialData.h"
#include "data/MissingMaterialElementException.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Texture2D.h"
#include "util/CommonUtils.h"

namespace slimetoy {

namespace {

// Compared as an exact string with Material::shaderName. The match decides which colour property
// counts as the visible one, and whether a capture reads the emission colour.
constexpr const char* kDecorationShader = "Mobile/Particles/VertexLit Blended";
// A capture embeds pixel data when the main texture has this name. DecodeUserTexture puts the
// stored name back on the texture, so a slime that was loaded and is captured again still carries
// its PNG.
constexpr const char* kUserTextureName = "__user";

std::string TextureName(const engine::Material& m, const std::string& prop) {
  auto tex = m.GetTexture(prop);
  return tex ? tex->name : std::string();
}

// The user's own texture carried as PNG bytes. A file that is not a PNG, or
// whose image is absurdly large, is refused before any pixel memory is taken.
std::shared_ptr<engine::Texture2D> DecodeUserTexture(const std::vector<uint8_t>& png, const std::string& name) {
  auto tex = std::make_shared<engine::Texture2D>(2, 2, false);
  try {
    // The limit counts pixels, 4096 x 4096 = 16777216, and does not restrict a single side. A
    // decoding error becomes a warning and a null texture, so the rest of the material is still
    // applied.
    engine::ImageCodec::DecodePngInto(png, *tex, MaterialData::kMaxUserTexturePixels);
  } catch (const engine::Error& e) {
    engine::log::Warning("Invalid user texture " + name + ": " + e.what());
    return nullptr;
  }
  tex->wrapMode = engine::TextureWrapMode::Clamp;
  tex->name = name;
  tex->Apply();
  return tex;
}

}  // namespace

MaterialData::MaterialData(const engine::Material* material) {
  if (!material) return;
  const engine::Material& m = *material;
  const bool decoration = m.shaderName == kDecorationShader;
  const bool standard = m.shaderName == "Standard";
  name = CommonUtils::CleanObjName(m.name);
  color = ColorOf(m);
  auto main = m.MainTexture();
  mainTx = main ? main->name : std::string();
  // A texture name is enough for shipped textures, which LoadTexture can find again. The user's
  // own image has no such asset, so its content has to travel in the record.
  if (main && *mainTx == kUserTextureName) userTexturePng = engine::ImageCodec::EncodePng(*main);
  normalTx = TextureName(m, "_BumpMap");
  detailAlbedoTx = TextureName(m, "_DetailAlbedoMap");
  metallicTx = TextureName(m, "_MetallicGlossMap");
  // These four floats are read for the Standard shader alone and stay 0 for other shaders. Apply
  // writes them back under the same property names, with smoothness also going to "_Shininess".
  if (standard) {
    metallic = m.GetFloat("_Metallic");
    smoothness = m.GetFloat("_GlossMapScale");
    smoothnessMetallic = m.GetFloat("_Glossiness");
    normalScale = m.GetFloat("_BumpScale");
  }
  engine::Vec2 offset = m.MainTextureOffset(), scale = m.MainTextureScale();
  txOffset = SerializableVector3(offset.x, offset.y, 0.0f);
  txScale = SerializableVector3(scale.x, scale.y, 0.0f);
  isEmission = m.IsKeywordEnabled("_EMISSION");
  if (decoration) emissionColor = m.GetColor("_EmissionColor");
}

std::shared_ptr<engine::Material> MaterialData::GetMaterial() const {
  // Only the empty name means "no material"; a null name (a record that lacks
  // the member) names no asset and is reported as missing, like any other miss.
  if (name && name->empty()) return nullptr;
  const std::string text = name.value_or(std::string());
  auto asset = name ? engine::Resources::Load<engine::Material>(std::string("Materials/") + text) : nullptr;
  if (!asset) {
    MissingMaterialElementException::throwIfEnabled("Missing Material: " + text);
    engine::log::Warning("Unable to load material: Materials/" + text);
    return nullptr;
  }
  // The loaded asset may be shared with other users, so the record is applied to a copy. If a
  // missing texture throws halfway through Apply, the half-set copy is simply dropped.
  auto copy = std::make_shared<engine::Material>(*asset);
  Apply(*copy);
  return copy;
}

engine::Rgba MaterialData::ColorOf(const engine::Material& m) {
  return m.shaderName == kDecorationShader ? m.GetColor("_EmisColor") : m.GetColor();
}

void MaterialData::SetColorOf(engine::Material& m, engine::Rgba c) {
  // Both properties are set whatever the shader is, so ColorOf gets the same colour back from
  // whichever of the two it reads.
  m.SetColor(c);
  m.SetColor("_EmisColor", c);
}

void MaterialData::Apply(engine::Material& m) const {
  SetColorOf(m, color.ToRgba());

  std::shared_ptr<engine::Texture2D> main;
  // Embedded PNG bytes win over the texture name. If they fail to decode, main stays null and the
  // name is not tried instead.
  if (userTexturePng) {
    main = DecodeUserTexture(*userTexturePng, mainTx.value_or(std::string()));
  } else if (mainTx && !mainTx->empty()) {
    main = LoadTexture(mainTx);
  }
  // A null texture is passed on purpose, here and for the maps below: it replaces the texture that
  // the copied asset brought along.
  m.SetMainTexture(main);

  m.SetTexture("_BumpMap", LoadTexture(normalTx));
  auto detail = LoadTexture(detailAlbedoTx);
  m.SetTexture("_DetailAlbedoMap", detail);
  // The keyword follows the texture that was found, not the name in the record. A named detail
  // texture that is missing therefore switches the keyword off, and the metallic map below works
  // the same way.
  SetKeyword(m, "_DETAIL_MULX2", detail != nullptr);
  auto metallicMap = LoadTexture(metallicTx);
  m.SetTexture("_MetallicGlossMap", metallicMap);
  SetKeyword(m, "_METALLICGLOSSMAP", metallicMap != nullptr);

  m.SetFloat("_Metallic", metallic);
  m.SetFloat("_Shininess", smoothness);
  m.SetFloat("_GlossMapScale", smoothness);
  m.SetFloat("_Glossiness", smoothnessMetallic);
  m.SetFloat("_BumpScale", normalScale);

  m.SetMainTextureOffset({txOffset.x, txOffset.y});
  m.SetMainTextureScale({txScale.x, txScale.y});

  // Switched directly instead of through SetKeyword, so a change of the emission state logs no
  // warning.
  if (isEmission)
    m.EnableKeyword("_EMISSION");
  else
    m.DisableKeyword("_EMISSION");
  m.SetColor("_EmissionColor", emissionColor.ToRgba());
}

std::shared_ptr<engine::Texture2D> MaterialData::LoadTexture(const std::optional<std::string>& txname) {
  if (!txname || txname->empty()) return nullptr;
  if (auto tex = engine::Resources::FindTexture(*txname)) return tex;
  MissingMaterialElementException::throwIfEnabled("Missing Texture: " + *txname);
  return nullptr;
}

void MaterialData::SetKeyword(engine::Material& m, const std::string& keyword, bool isEnabled) {
  // The old state has to be compared before the switch below overwrites it.
  if (m.IsKeywordEnabled(keyword) != isEnabled)
    engine::log::Warning("Keyword was not previously enabled. This will probably not work on a mobile device");
  if (isEnabled)
    m.EnableKeyword(keyword);
  else
    m.DisableKeyword(keyword);
}

}  // namespace slimetoy
