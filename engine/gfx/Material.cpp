/*
 * Holds a material's property values in one map per type, keyed by property name, with the shader
 * name, keywords and render queue beside them. The constructor fills the maps from the shader's
 * property table; after that, getters return a fallback for absent names and setters create or
 * overwrite an entry. The setters here call Changed() after an edit, so a new way to modify the
 * values has to do the same.
 */
#include "engine/gfx/Material.h"

#include <algorithm>
#include <atomic>

#include "engine/gfx/ShaderProperties.h"

namespace engine {

// The counter is atomic, so calls from several threads get different numbers; it starts at 1.
uint64_t Material::NextId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

Material::Material(std::string shader) : shaderName(std::move(shader)) {
  // Unknown shaders draw as Standard, so they start with its properties.
  const ShaderInfo* info = FindShader(shaderName);
  // info is dereferenced right after this, so the shader table has to contain Standard.
  if (!info) info = FindShader("Standard");
  for (const ShaderProperty& p : info->properties) {
    switch (p.type) {
      case ShaderPropertyType::Color: colors_[p.name] = {p.value.x, p.value.y, p.value.z, p.value.w}; break;
      case ShaderPropertyType::Float: floats_[p.name] = p.value.x; break;
      case ShaderPropertyType::Int: ints_[p.name] = static_cast<int>(p.value.x); break;
      case ShaderPropertyType::Vector: vectors_[p.name] = p.value; break;
      // An empty slot still counts for HasProperty and GetTexturePropertyNames.
      case ShaderPropertyType::Texture: textures_[p.name] = {}; break;
    }
  }
}

Material::Material(const Material& o)
    : name(o.name), shaderName(o.shaderName), colors_(o.colors_), floats_(o.floats_), ints_(o.ints_),
      vectors_(o.vectors_), textures_(o.textures_), keywords_(o.keywords_), renderQueue_(o.renderQueue_) {}

Material& Material::operator=(const Material& o) {
  if (this == &o) return *this;
  name = o.name;
  shaderName = o.shaderName;
  colors_ = o.colors_;
  floats_ = o.floats_;
  ints_ = o.ints_;
  vectors_ = o.vectors_;
  textures_ = o.textures_;
  keywords_ = o.keywords_;
  renderQueue_ = o.renderQueue_;
  // Assignment alters an existing material, so it reports the change; the copy constructor fills a
  // new one and does not.
  Changed();
  return *this;
}

bool Material::HasProperty(const std::string& p) const {
  return colors_.count(p) || floats_.count(p) || ints_.count(p) || vectors_.count(p) || textures_.count(p);
}

namespace {
template <class M, class V>
V Lookup(const M& map, const std::string& key, V fallback) {
  auto it = map.find(key);
  return it == map.end() ? fallback : it->second;
}
}  // namespace

Rgba Material::GetColor(const std::string& p) const { return Lookup(colors_, p, Rgba{}); }
void Material::SetColor(const std::string& p, Rgba c) { colors_[p] = c; Changed(); }
// Floats and ints stand in for each other: a name missing from floats_ is read from ints_, and 0
// comes back when neither has it.
float Material::GetFloat(const std::string& p) const {
  auto it = floats_.find(p);
  if (it != floats_.end()) return it->second;
  return static_cast<float>(Lookup(ints_, p, 0));
}
void Material::SetFloat(const std::string& p, float v) { floats_[p] = v; Changed(); }
int Material::GetInt(const std::string& p) const {
  auto it = ints_.find(p);
  if (it != ints_.end()) return it->second;
  // The cast drops the fraction, so a stored 2.9 reads as 2.
  return static_cast<int>(Lookup(floats_, p, 0.0f));
}
void Material::SetInt(const std::string& p, int v) { ints_[p] = v; Changed(); }
Vec4 Material::GetVector(const std::string& p) const { return Lookup(vectors_, p, Vec4{}); }
void Material::SetVector(const std::string& p, Vec4 v) { vectors_[p] = v; Changed(); }

std::shared_ptr<Texture2D> Material::GetTexture(const std::string& p) const {
  auto it = textures_.find(p);
  return it == textures_.end() ? nullptr : it->second.texture;
}
void Material::SetTexture(const std::string& p, std::shared_ptr<Texture2D> tex) {
  textures_[p].texture = std::move(tex);
  Changed();
}
Vec2 Material::GetTextureOffset(const std::string& p) const {
  auto it = textures_.find(p);
  return it == textures_.end() ? Vec2{0, 0} : it->second.offset;
}
// Creates the texture slot when there is none, so an offset can be set before the texture;
// GetTexture returns null for that name until then.
void Material::SetTextureOffset(const std::string& p, Vec2 v) { textures_[p].offset = v; Changed(); }
Vec2 Material::GetTextureScale(const std::string& p) const {
  auto it = textures_.find(p);
  return it == textures_.end() ? Vec2{1, 1} : it->second.scale;
}
void Material::SetTextureScale(const std::string& p, Vec2 v) { textures_[p].scale = v; Changed(); }

std::vector<std::string> Material::GetTexturePropertyNames() const {
  std::vector<std::string> out;
  out.reserve(textures_.size());
  for (const auto& [k, v] : textures_) out.push_back(k);
  return out;
}

void Material::EnableKeyword(const std::string& k) {
  if (!IsKeywordEnabled(k)) {
    keywords_.push_back(k);
    Changed();
  }
}
void Material::DisableKeyword(const std::string& k) {
  auto it = std::find(keywords_.begin(), keywords_.end(), k);
  if (it != keywords_.end()) {
    keywords_.erase(it);
    Changed();
  }
}
bool Material::IsKeywordEnabled(const std::string& k) const {
  return std::find(keywords_.begin(), keywords_.end(), k) != keywords_.end();
}
void Material::SetShaderKeywords(std::vector<std::string> keywords) {
  keywords_.clear();
  // Going through EnableKeyword drops duplicates: A, B, A becomes A, B. The Changed() after the
  // loop covers an empty list, for which the loop reports nothing.
  for (auto& k : keywords) EnableKeyword(k);
  Changed();
}

// A negative renderQueue_ means no override, so the queue follows shaderName; 0 counts as an
// explicit value.
int Material::RenderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : DefaultRenderQueue(shaderName); }

}  // namespace engine
