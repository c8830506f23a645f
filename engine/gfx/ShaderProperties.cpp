/*
 * Holds a fixed table of the built-in shaders, each with its default render queue and the
 * properties it declares with their starting values. The table is built on first use and then only
 * read; lookups by name scan it, and the queue lookup goes through the same scan.
 */
#include "engine/gfx/ShaderProperties.h"

namespace engine {

namespace {
using T = ShaderPropertyType;
ShaderProperty Col(const char* n, float r, float g, float b, float a) { return {n, T::Color, {r, g, b, a}}; }
ShaderProperty Flt(const char* n, float v) { return {n, T::Float, {v, 0, 0, 0}}; }
// The integer is kept in the first float, so it stays exact only up to 2^24 in magnitude; 1
// becomes {1, 0, 0, 0}.
ShaderProperty Int(const char* n, int v) { return {n, T::Int, {static_cast<float>(v), 0, 0, 0}}; }
ShaderProperty Tex(const char* n) { return {n, T::Texture, {}}; }

std::vector<ShaderInfo> MakeShaders() {
  std::vector<ShaderInfo> s;
  s.push_back({"Standard", 2000,
               {Col("_Color", 1, 1, 1, 1), Tex("_MainTex"), Flt("_Cutoff", 0.5f), Flt("_Glossiness", 0.5f),
                Flt("_GlossMapScale", 1.0f), Flt("_Metallic", 0.0f), Tex("_MetallicGlossMap"),
                Flt("_BumpScale", 1.0f), Tex("_BumpMap"), Col("_EmissionColor", 0, 0, 0, 1),
                Tex("_EmissionMap"), Tex("_DetailAlbedoMap"), Int("_ZWrite", 1)}});
  s.push_back({"Mobile/Particles/VertexLit Blended", 3000,
               {Col("_Color", 1, 1, 1, 1), Col("_EmisColor", 0.2f, 0.2f, 0.2f, 0.0f), Tex("_MainTex")}});
  s.push_back({"Cutout", 2450,
               {Col("_Color", 1, 1, 1, 1), Tex("_MainTex"), Flt("_Cutoff", 0.5f), Flt("_EdgeSoftness", 0.0f),
                Flt("_Glossiness", 0.5f), Flt("_Metallic", 0.0f), Int("_ZWrite", 1)}});
  s.push_back({"Unlit/Texture", 2000, {Col("_Color", 1, 1, 1, 1), Tex("_MainTex")}});
  s.push_back({"Unlit/Transparent", 3000, {Col("_Color", 1, 1, 1, 1), Tex("_MainTex")}});
  return s;
}
}  // namespace

const std::vector<ShaderInfo>& BuiltInShaders() {
  // Built once, on the first call, and const afterwards, so the pointers FindShader hands out into
  // it stay valid until static destruction at exit.
  static const std::vector<ShaderInfo> shaders = MakeShaders();
  return shaders;
}

const ShaderInfo* FindShader(std::string_view name) {
  for (const auto& s : BuiltInShaders())
    if (name == s.name) return &s;
  return nullptr;
}

int DefaultRenderQueue(std::string_view shaderName) {
  const ShaderInfo* s = FindShader(shaderName);
  // An unknown name counts as opaque: "Cutout" gives 2450, but "cutout" gives 2000, since names
  // must match exactly, case included.
  return s ? s->renderQueue : 2000;
}

}  // namespace engine
