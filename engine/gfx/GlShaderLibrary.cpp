/*
 * Compiles and links the built-in GL programs from the GLSL text held here. The ShaderLibrary
 * constructor joins the shared light code, an optional define and a fragment body, then passes
 * each source pair to Link. Link has LinkProgram build the program, looks up its uniform locations
 * and ties its samplers to fixed texture units. Compile puts the version header before every
 * source, so no source string carries one. A GL context must be current throughout, and a source
 * that fails to compile or link ends the constructor with an Error.
 */
#include "engine/gfx/GlShaderLibrary.h"

#include <string>
#include <vector>

#include "engine/core/Errors.h"

namespace engine::gl {

namespace {

// The normal goes through its own matrix while the tangent goes through the model's upper 3x3. A
// tangent lies in the surface and stretches with it; a normal has to stay perpendicular under
// uneven scaling. The tangent's w, the sign of the bitangent, passes through unchanged. Outputs
// meet fragment inputs by name, so renaming one here means renaming it in the lit and unlit
// fragments too.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aTangent;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
uniform mat3 uNormalMat;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vTangent;
out vec2 vUV;
out vec4 vColor;
void main() {
  vec4 wp = uModel * vec4(aPos, 1.0);
  vWorldPos = wp.xyz;
  vNormal = uNormalMat * aNormal;
  vTangent = vec4(mat3(uModel) * aTangent.xyz, aTangent.w);
  vUV = aUV;
  vColor = aColor;
  gl_Position = uProj * uView * wp;
}
)";

// Shared lighting inputs: one directional light, one point light, ambient.
const char* kLightUniforms = R"(
uniform vec3 uAmbient;
uniform int uDirOn;
uniform vec3 uDirToLight;
uniform vec3 uDirColor;
uniform int uPointOn;
uniform vec3 uPointPos;
uniform vec3 uPointColor;
uniform float uPointRange;
// Point light falloff: soft inverse square that reaches zero at the range.
float PointAttenuation(float dist) {
  float r = dist / max(uPointRange, 1e-4);
  float fade = clamp(1.0 - r * r, 0.0, 1.0);
  return fade * fade / (1.0 + 25.0 * r * r);
}
)";

// Lit surface: albedo x colour, tangent-space normal map, metallic and
// smoothness through an energy-normalised Blinn-Phong highlight, plus a soft
// studio reflection that gives glossy surfaces their wet look. Linked a
// second time with LAYERED: a second, alpha-tested material over the same
// surface (main texture and colour only, no maps) is shaded in the same pass
// and put over the first as the blend of a second draw would, so it costs no
// second draw of the surface. Its own program, because the software
// rasteriser runs both sides of every branch: a switch would cost every
// plain draw the layer's work.
const char* kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vTangent;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uMainTex;
uniform sampler2D uBumpMap;
uniform sampler2D uDetailAlbedoMap;
uniform sampler2D uMetallicGlossMap;
uniform sampler2D uLayerTex;
uniform vec4 uMainST;
uniform vec4 uDetailST;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uCutoff;
uniform float uEdgeSoftness;
uniform float uMetallic;
uniform float uGlossiness;
uniform float uGlossMapScale;
uniform float uBumpScale;
uniform int uNormalMapOn;
uniform int uDetailOn;
uniform int uMetalMapOn;
uniform int uEmissionOn;
uniform int uAlphaTestOn;
#ifdef LAYERED
uniform vec4 uLayerST;
uniform vec4 uLayerColor;
uniform float uLayerCutoff;
uniform float uLayerEdgeSoftness;
uniform float uLayerMetallic;
uniform float uLayerGlossiness;
#endif
uniform vec3 uCameraPos;

vec3 Studio(vec3 r) {
  // Bright overhead softbox fading to a dim floor.
  float up = clamp(r.y * 0.5 + 0.5, 0.0, 1.0);
  vec3 sky = mix(vec3(0.18), vec3(1.0), smoothstep(0.35, 0.95, up));
  return sky + uAmbient * 0.5;
}

// The lights and the reflection on a surface of this albedo, normal N, seen from V.
vec3 Shade(vec3 albedo, vec3 N, vec3 V, float metallic, float smoothness) {
  vec3 specColor = mix(vec3(0.04), albedo, metallic);
  vec3 diffColor = albedo * (1.0 - metallic) * 0.96;
  float shininess = exp2(10.0 * smoothness + 1.0);
  float norm = (shininess + 8.0) / 8.0;
  float NdotV = clamp(dot(N, V), 0.0, 1.0);

  vec3 lit = uAmbient * diffColor;
  if (uDirOn != 0) {
    vec3 L = normalize(uDirToLight);
    float ndl = max(dot(N, L), 0.0);
    vec3 H = normalize(L + V);
    float spec = norm * pow(max(dot(N, H), 0.0), shininess);
    lit += (diffColor + specColor * spec) * uDirColor * ndl;
  }
  if (uPointOn != 0) {
    vec3 d = uPointPos - vWorldPos;
    float dist = length(d);
    vec3 L = dist > 1e-5 ? d / dist : N;
    float ndl = max(dot(N, L), 0.0);
    vec3 H = normalize(L + V);
    float spec = norm * pow(max(dot(N, H), 0.0), shininess);
    lit += (diffColor + specColor * spec) * uPointColor * ndl * PointAttenuation(dist);
  }
  // Reflection of the surroundings, stronger at grazing angles and on smooth surfaces.
  vec3 R = reflect(-V, N);
  vec3 grazing = max(vec3(smoothness), specColor);
  vec3 fresnel = specColor + (grazing - specColor) * pow(1.0 - NdotV, 5.0);
  lit += Studio(R) * fresnel * smoothness * smoothness;
  return lit;
}

void main() {
  vec2 uv = vUV * uMainST.xy + uMainST.zw;
  vec4 texel = texture(uMainTex, uv);
  vec4 base = texel * uColor;
  float alpha = base.a;
  if (uAlphaTestOn != 0) {
    if (uEdgeSoftness > 0.0) {
      // A soft edge: coverage rises across the cutoff, the colour's alpha fades it all.
      alpha = smoothstep(uCutoff - uEdgeSoftness, uCutoff + uEdgeSoftness, texel.a) * uColor.a;
      if (alpha <= 0.0) discard;
    } else if (base.a < uCutoff) {
      discard;
    }
  }
  vec3 albedo = base.rgb;
  if (uDetailOn != 0) albedo *= texture(uDetailAlbedoMap, vUV * uDetailST.xy + uDetailST.zw).rgb * 2.0;

  float metallic = uMetallic;
  float smoothness = uGlossiness;
  if (uMetalMapOn != 0) {
    vec4 mg = texture(uMetallicGlossMap, uv);
    metallic = mg.r;
    smoothness = mg.a * uGlossMapScale;
  }
  metallic = clamp(metallic, 0.0, 1.0);
  smoothness = clamp(smoothness, 0.0, 1.0);

  vec3 V = normalize(uCameraPos - vWorldPos);
  vec3 flatN = normalize(vNormal);
  if (dot(flatN, flatN) < 1e-8) flatN = V;
  if (dot(flatN, V) < 0.0) flatN = -flatN;  // faces are two-sided: light the side we see
  vec3 N = flatN;
  if (uNormalMapOn != 0) {
    vec3 T = vTangent.xyz - N * dot(N, vTangent.xyz);
    if (dot(T, T) > 1e-10) {
      T = normalize(T);
      vec3 B = cross(N, T) * (vTangent.w < 0.0 ? -1.0 : 1.0);
      vec3 tn = texture(uBumpMap, uv).xyz * 2.0 - 1.0;
      tn.xy *= uBumpScale;
      N = normalize(T * tn.x + B * tn.y + N * max(tn.z, 1e-3));
    }
  }

  vec3 lit = Shade(albedo, N, V, metallic, smoothness);
  if (uEmissionOn != 0) lit += uEmission;
  fragColor = vec4(lit, alpha);

#ifdef LAYERED
  {
    vec4 lt = texture(uLayerTex, vUV * uLayerST.xy + uLayerST.zw);
    vec4 lb = lt * uLayerColor;
    float lm = clamp(uLayerMetallic, 0.0, 1.0);
    float ls = clamp(uLayerGlossiness, 0.0, 1.0);
    if (uLayerEdgeSoftness > 0.0) {
      float la = smoothstep(uLayerCutoff - uLayerEdgeSoftness, uLayerCutoff + uLayerEdgeSoftness, lt.a) * uLayerColor.a;
      if (la > 0.0) {
        // What the blend does with a colour target: both sides clamped first.
        la = min(la, 1.0);
        vec4 under = clamp(fragColor, 0.0, 1.0);
        vec3 over = clamp(Shade(lb.rgb, flatN, V, lm, ls), 0.0, 1.0);
        fragColor = vec4(over * la + under.rgb * (1.0 - la), la + under.a * (1.0 - la));
      }
    } else if (lb.a >= uLayerCutoff) {
      fragColor = vec4(Shade(lb.rgb, flatN, V, lm, ls), lb.a);
    }
  }
#endif
}
)";

// Decorations, drawn instanced: many copies of one mesh in one draw, each
// with its own placement and its material's colours (a run of draws that
// differ in nothing else). Texture x vertex colour x colour, lit per pixel by
// the diffuse part of the lights, plus the emissive colour; alpha blended.
const char* kInstancedVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 5) in mat4 aModel;
layout(location = 9) in mat3 aNormalMat;
layout(location = 12) in vec4 aInstanceColor;
layout(location = 13) in vec4 aInstanceEmission;
uniform mat4 uView;
uniform mat4 uProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
flat out vec4 vTint;
flat out vec4 vEmission;
void main() {
  vec4 wp = aModel * vec4(aPos, 1.0);
  vWorldPos = wp.xyz;
  vNormal = aNormalMat * aNormal;
  vUV = aUV;
  vColor = aColor;
  vTint = aInstanceColor;
  vEmission = aInstanceEmission;
  gl_Position = uProj * uView * wp;
}
)";

// Needs kLightUniforms placed before it for the light uniforms and PointAttenuation. The lights
// scale the vertex colour and tint; emission is added after that, so it shows without light, yet
// the texture still multiplies both. Alpha is the product of three factors: texture 0.5, vertex
// 0.5 and tint 1 give 0.25. The test on dist avoids a division by zero when the light sits on the
// surface, taking the normal as its direction.
const char* kParticlesFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
flat in vec4 vTint;
flat in vec4 vEmission;
out vec4 fragColor;
uniform sampler2D uMainTex;
uniform vec4 uMainST;
uniform vec3 uCameraPos;
void main() {
  vec4 tex = texture(uMainTex, vUV * uMainST.xy + uMainST.zw);
  vec3 V = normalize(uCameraPos - vWorldPos);
  vec3 N = normalize(vNormal);
  if (dot(N, N) < 1e-8) N = V;
  if (dot(N, V) < 0.0) N = -N;
  vec3 light = uAmbient;
  if (uDirOn != 0) light += uDirColor * max(dot(N, normalize(uDirToLight)), 0.0);
  if (uPointOn != 0) {
    vec3 d = uPointPos - vWorldPos;
    float dist = length(d);
    vec3 L = dist > 1e-5 ? d / dist : N;
    light += uPointColor * max(dot(N, L), 0.0) * PointAttenuation(dist);
  }
  vec3 rgb = tex.rgb * (vColor.rgb * vTint.rgb * light + vEmission.rgb);
  fragColor = vec4(rgb, tex.a * vColor.a * vTint.a);
}
)";

// Reads no light uniforms, so it is linked without kLightUniforms. The same text serves the opaque
// and the transparent kind: alpha is written either way, and whether it blends is up to the GL
// state at draw time.
const char* kUnlitFragment = R"(
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uMainTex;
uniform vec4 uMainST;
uniform vec4 uColor;
void main() { fragColor = texture(uMainTex, vUV * uMainST.xy + uMainST.zw) * uColor; }
)";

// Every shader is written once, in the language GLSL 3.30 core and GLSL ES
// 3.00 share; this first line makes it one or the other.
#ifdef SLIMETOY_GLES
const char* kShaderHeader =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n";
#else
// GLSL accepts nothing but blanks and comments before #version, so Compile passes this as the
// first string. The newline ends the directive, letting whatever source follows start on a line of
// its own.
const char* kShaderHeader = "#version 330 core\n";
#endif

// Full-target triangle; samples at the target pixel's centre so equal sizes copy exactly.
const char* kBlitVertex = R"(
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
// Works with kBlitVertex, which reads no attributes: vertex ids 0, 1 and 2 give the corners
// (-1,-1), (3,-1) and (-1,3), so a draw needs exactly three vertices. gl_FragCoord lies at pixel
// centres, so in a target 4 wide the first pixel samples at 0.5 / 4 = 0.125, the centre of the
// first texel of a source 4 wide. uTargetSize must be the size of the target being drawn to, not
// that of the source.
const char* kBlitFragment = R"(
uniform sampler2D uMainTex;
uniform vec2 uTargetSize;
out vec4 fragColor;
void main() { fragColor = texture(uMainTex, gl_FragCoord.xy / uTargetSize); }
)";

// Compiles one stage and throws with GL's log on failure. `what` only labels the message, so it
// should tell the programs apart.
Shader Compile(GLenum type, std::string_view source, const char* what) {
  Shader s(glCreateShader(type));
  const char* parts[2] = {kShaderHeader, source.data()};
  // A length of -1 tells GL the header ends with a NUL. The source gets its explicit length
  // because a string_view need not be NUL-terminated.
  const GLint lengths[2] = {-1, static_cast<GLint>(source.size())};
  glShaderSource(s.Get(), 2, parts, lengths);
  glCompileShader(s.Get());
  GLint ok = 0;
  glGetShaderiv(s.Get(), GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s.Get(), GL_INFO_LOG_LENGTH, &len);
    // GL's length counts the closing NUL and is 0 when there is no log, so the buffer is kept at
    // one byte or more.
    std::string log(static_cast<size_t>(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(s.Get(), len, nullptr, log.data());
    throw Error(std::string("GL shader '") + what + "' does not compile: " + log);
  }
  return s;
}

}  // namespace

// The vertex stage is compiled first, so when both stages are broken the error reports the vertex
// one. Mismatches between the stages, such as an input the other side does not write, show up only
// at the link.
Program LinkProgram(std::string_view vertexSource, std::string_view fragmentSource, const char* what) {
  Shader v = Compile(GL_VERTEX_SHADER, vertexSource, what);
  Shader f = Compile(GL_FRAGMENT_SHADER, fragmentSource, what);
  Program program = Program::Create();
  GLuint p = program.Get();
  glAttachShader(p, v.Get());
  glAttachShader(p, f.Get());
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<size_t>(len > 1 ? len : 1), '\0');
    glGetProgramInfoLog(p, len, nullptr, log.data());
    throw Error(std::string("GL program '") + what + "' does not link: " + log);
  }
  // GL keeps a deleted shader alive while it is attached to a program. Detaching lets the two
  // shader objects go; the linked program keeps its executable without them.
  glDetachShader(p, v.Get());
  glDetachShader(p, f.Get());
  return program;
}

namespace {

// One list of names serves every program. A uniform the program lacks, or one the GLSL compiler
// dropped as unused, yields -1, and GL ignores a glUniform call on -1. A name spelt differently
// here and in the GLSL therefore raises no error: its value just never arrives. A new uniform
// needs a field in ProgramInfo and a line here.
ProgramInfo Link(const std::string& vs, const std::string& fs, const char* what) {
  ProgramInfo info;
  info.program = LinkProgram(vs, fs, what);
  GLuint p = info.program.Get();
  auto loc = [p](const char* n) { return glGetUniformLocation(p, n); };
  info.model = loc("uModel");
  info.view = loc("uView");
  info.proj = loc("uProj");
  info.normalMat = loc("uNormalMat");
  info.cameraPos = loc("uCameraPos");
  info.color = loc("uColor");
  info.mainST = loc("uMainST");
  info.detailST = loc("uDetailST");
  info.emission = loc("uEmission");
  info.cutoff = loc("uCutoff");
  info.edgeSoftness = loc("uEdgeSoftness");
  info.metallic = loc("uMetallic");
  info.glossiness = loc("uGlossiness");
  info.glossMapScale = loc("uGlossMapScale");
  info.bumpScale = loc("uBumpScale");
  info.normalMapOn = loc("uNormalMapOn");
  info.detailOn = loc("uDetailOn");
  info.metalMapOn = loc("uMetalMapOn");
  info.emissionOn = loc("uEmissionOn");
  info.alphaTestOn = loc("uAlphaTestOn");
  info.ambient = loc("uAmbient");
  info.dirOn = loc("uDirOn");
  info.dirToLight = loc("uDirToLight");
  info.dirColor = loc("uDirColor");
  info.pointOn = loc("uPointOn");
  info.pointPos = loc("uPointPos");
  info.pointColor = loc("uPointColor");
  info.pointRange = loc("uPointRange");
  info.targetSize = loc("uTargetSize");
  info.layerST = loc("uLayerST");
  info.layerColor = loc("uLayerColor");
  info.layerCutoff = loc("uLayerCutoff");
  info.layerEdgeSoftness = loc("uLayerEdgeSoftness");
  info.layerMetallic = loc("uLayerMetallic");
  info.layerGlossiness = loc("uLayerGlossiness");
  // glUniform1i writes to the program in use, so this must come before the sampler units are set.
  // The values are stored in the program, so setting them once here is enough for every later
  // draw.
  glUseProgram(p);
  auto unit = [&](const char* n, GLint u) {
    GLint l = loc(n);
    if (l >= 0) glUniform1i(l, u);
  };
  // Samplers start out at unit 0, so without these lines the bump, detail, metallic and layer
  // samplers would all read the main texture. The renderer has to bind its textures to these same
  // units.
  unit("uMainTex", kUnitMain);
  unit("uBumpMap", kUnitBump);
  unit("uDetailAlbedoMap", kUnitDetail);
  unit("uMetallicGlossMap", kUnitMetalGloss);
  unit("uLayerTex", kUnitLayer);
  // Leaves no program in use, so a draw has to select its own first.
  glUseProgram(0);
  return info;
}

}  // namespace

// Names are compared exactly, with case: "standard" gives Standard with known = false. Only
// `known` tells that fallback from a real match, and it is written on every path. Blit and
// StandardLayered are not reachable by name.
ShaderKind KindOfShader(std::string_view name, bool& known) {
  known = true;
  if (name == "Standard") return ShaderKind::Standard;
  if (name == "Cutout") return ShaderKind::Cutout;
  if (name == "Mobile/Particles/VertexLit Blended") return ShaderKind::Particles;
  if (name == "Unlit/Texture") return ShaderKind::UnlitOpaque;
  if (name == "Unlit/Transparent") return ShaderKind::UnlitTransparent;
  known = false;
  return ShaderKind::Standard;
}

// Kinds not listed count as opaque, Cutout and StandardLayered among them, so a new blended kind
// has to be added here.
bool IsBlended(ShaderKind k) { return k == ShaderKind::Particles || k == ShaderKind::UnlitTransparent; }

// Each slot is indexed by the enum's value. A new ShaderKind needs a Link call here and a larger
// programs_ array, or Get would read past the end. The names passed as the last argument appear
// only in error messages.
ShaderLibrary::ShaderLibrary() {
  const std::string head;
  // The light code must come before the fragment body, because GLSL wants a declaration ahead of
  // its use and Shade calls PointAttenuation and reads uAmbient.
  const std::string lit = head + kLightUniforms + kLitFragment;
  // Standard and Cutout share their source but are separate programs, each with its own uniform
  // values. What makes a cutout is uAlphaTestOn: with cutoff 0.5 and edge softness 0.1, a texel
  // alpha of 0.4 or less is discarded and 0.5 gives half coverage, times the colour's alpha. With
  // softness 0 the texel alpha times the colour's alpha is compared with the cutoff, and the
  // fragment is kept or dropped whole.
  programs_[static_cast<int>(ShaderKind::Standard)] = Link(kMeshVertex, lit, "Standard");
  programs_[static_cast<int>(ShaderKind::Cutout)] = Link(kMeshVertex, lit, "Cutout");
  // The define has to precede kLitFragment, whose #ifdef blocks are read in order. The layer is
  // shaded after the base's alpha test, so a fragment the base discards shows no layer either.
  // With a soft edge, a layer coverage of 0.25 keeps 0.75 of the base; with a hard edge a layer
  // that passes its cutoff replaces colour and alpha outright.
  programs_[static_cast<int>(ShaderKind::StandardLayered)] =
      Link(kMeshVertex, head + "#define LAYERED 1\n" + kLightUniforms + kLitFragment, "Standard with a layer");
  // The fragment reads vTint and vEmission, which only kInstancedVertex writes, so pairing it with
  // kMeshVertex would fail at the link.
  programs_[static_cast<int>(ShaderKind::Particles)] =
      Link(kInstancedVertex, head + kLightUniforms + kParticlesFragment, "Mobile/Particles/VertexLit Blended");
  // kMeshVertex writes normals, tangents and colours that the unlit fragment does not read; GLSL
  // allows that, while the reverse would not link.
  programs_[static_cast<int>(ShaderKind::UnlitOpaque)] = Link(kMeshVertex, head + kUnlitFragment, "Unlit/Texture");
  programs_[static_cast<int>(ShaderKind::UnlitTransparent)] =
      Link(kMeshVertex, head + kUnlitFragment, "Unlit/Transparent");
  // Takes no light code. Of the uniforms Link looks up, its sources declare only uTargetSize;
  // uMainTex is set to its unit there.
  programs_[static_cast<int>(ShaderKind::Blit)] = Link(kBlitVertex, kBlitFragment, "Blit");
}

}  // namespace engine::gl
