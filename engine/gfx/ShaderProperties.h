// The properties each built-in shader declares, with default values, and its
// default render queue. GL-free: materials fill their defaults from here, the
// renderer binds the same names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/gfx/Vec4.h"

namespace engine {

enum class ShaderPropertyType { Color, Float, Int, Vector, Texture };

struct ShaderProperty {
  const char* name;
  ShaderPropertyType type;
  Vec4 value;  // colour (r, g, b, a), float/int in x, vector; unused for textures
};

struct ShaderInfo {
  const char* name;
  int renderQueue;
  std::vector<ShaderProperty> properties;
};

// Built-in shaders: "Standard" (lit, opaque; alpha-tested with _ALPHATEST_ON),
// "Mobile/Particles/VertexLit Blended" (alpha blended decorations), "Cutout"
// (lit, always alpha-tested; with _EdgeSoftness w > 0 the test is soft: the
// texture's alpha a covers smoothstep(_Cutoff - w, _Cutoff + w, a), times
// _Color's alpha, blended over what lies below), "Unlit/Texture" and
// "Unlit/Transparent".
const std::vector<ShaderInfo>& BuiltInShaders();
// The shader of that name, or null for a name no built-in shader has.
const ShaderInfo* FindShader(std::string_view name);
// Default queue of a shader name; unknown names draw as "Standard" (2000).
int DefaultRenderQueue(std::string_view shaderName);

}  // namespace engine
