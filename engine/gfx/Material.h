// Material: a shader name plus named shader properties (colours, floats,
// ints, vectors, textures with offset/scale), keywords and a render queue.
// Shared through std::shared_ptr<Material>; the copy constructor makes an
// independent material (textures themselves stay shared).
//
// A new material starts with the default values of the properties its
// shader declares (see ShaderProperties.h); Set* adds any other name.
// Getters of an absent property return zero values (null for textures).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/Vec4.h"

namespace engine {

class Material {
 public:
  explicit Material(std::string shader = "Standard");
  Material(const Material& other);
  Material& operator=(const Material& other);

  std::string name;
  // The shader the renderer draws with ("Standard", "Mobile/Particles/VertexLit
  // Blended", "Cutout", ...). Changing it keeps the property values.
  std::string shaderName;

  // True when the shader declares the property or a value was set on it.
  bool HasProperty(const std::string& prop) const;

  // The main colour, property "_Color".
  Rgba GetColor() const { return GetColor("_Color"); }
  void SetColor(Rgba c) { SetColor("_Color", c); }
  Rgba GetColor(const std::string& prop) const;
  void SetColor(const std::string& prop, Rgba c);
  float GetFloat(const std::string& prop) const;
  void SetFloat(const std::string& prop, float v);
  int GetInt(const std::string& prop) const;
  void SetInt(const std::string& prop, int v);
  Vec4 GetVector(const std::string& prop) const;
  void SetVector(const std::string& prop, Vec4 v);
  std::shared_ptr<Texture2D> GetTexture(const std::string& prop) const;
  // A null texture empties the slot (the property stays declared).
  void SetTexture(const std::string& prop, std::shared_ptr<Texture2D> tex);
  // Offset and scale of a texture slot's coordinates (default (0, 0), (1, 1)).
  Vec2 GetTextureOffset(const std::string& prop) const;
  void SetTextureOffset(const std::string& prop, Vec2 v);
  Vec2 GetTextureScale(const std::string& prop) const;
  void SetTextureScale(const std::string& prop, Vec2 v);
  // Every texture slot, declared or set, in name order.
  std::vector<std::string> GetTexturePropertyNames() const;

  // The main texture, slot "_MainTex".
  std::shared_ptr<Texture2D> MainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture2D> tex) { SetTexture("_MainTex", std::move(tex)); }
  Vec2 MainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureOffset(Vec2 v) { SetTextureOffset("_MainTex", v); }
  Vec2 MainTextureScale() const { return GetTextureScale("_MainTex"); }
  void SetMainTextureScale(Vec2 v) { SetTextureScale("_MainTex", v); }

  void EnableKeyword(const std::string& keyword);
  void DisableKeyword(const std::string& keyword);
  bool IsKeywordEnabled(const std::string& keyword) const;
  // Enabled keywords in the order they were enabled.
  const std::vector<std::string>& ShaderKeywords() const { return keywords_; }
  void SetShaderKeywords(std::vector<std::string> keywords);

  // Draw order: below 2500 opaque (drawn first, front to back), from 2500 on
  // in increasing queue, back to front within a queue. Unless set, the
  // shader's default (2000 opaque, 2450 alpha-tested, 3000 transparent).
  int RenderQueue() const;
  // -1 returns to the shader's default.
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

  // Moves on every change (renderer cache key with Id()).
  uint64_t Version() const { return version_; }
  uint64_t Id() const { return id_; }

 private:
  struct TextureSlot {
    std::shared_ptr<Texture2D> texture;
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
  };
  static uint64_t NextId();
  void Changed() { ++version_; }

  std::map<std::string, Rgba> colors_;
  std::map<std::string, float> floats_;
  std::map<std::string, int> ints_;
  std::map<std::string, Vec4> vectors_;
  std::map<std::string, TextureSlot> textures_;
  std::vector<std::string> keywords_;
  int renderQueue_ = -1;
  uint64_t version_ = 1;
  uint64_t id_ = NextId();
};

}  // namespace engine
