// The built-in GL programs behind the shader names materials carry, with
// their uniform locations. Keywords are uniform switches, so each shader is
// one program. Needs a current GL 3.3 context.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/gfx/GlObjects.h"

namespace engine::gl {

// StandardLayered is no shader name: the renderer draws an alpha-tested
// second material over a Standard one with it, in one pass.
enum class ShaderKind { Standard, Cutout, Particles, UnlitOpaque, UnlitTransparent, Blit, StandardLayered };

// Compiles and links a program from GLSL sources without a #version line,
// written in what GLSL 3.30 core and GLSL ES 3.00 share (the line for the
// build's GL, OpenGL 3.3 or WebGL 2, is put first): the one way engine code
// builds GL programs. Error naming `what`, with GL's log, when either does
// not compile or they do not link.
Program LinkProgram(std::string_view vertexSource, std::string_view fragmentSource, const char* what);

// Which program draws `shaderName`; unknown names draw as Standard (known = false).
ShaderKind KindOfShader(std::string_view shaderName, bool& known);
// Alpha-blended kinds (drawn without depth writes).
bool IsBlended(ShaderKind k);
// Kinds drawn instanced (InstanceAttribute), never one draw per object.
inline bool IsInstanced(ShaderKind k) { return k == ShaderKind::Particles; }

// Per-instance vertex inputs of the instanced programs: the model matrix
// (four columns), the normal matrix (three), the material's colour and emission.
enum InstanceAttribute : GLuint { kInstanceModel = 5, kInstanceNormal = 9, kInstanceColor = 12, kInstanceEmission = 13 };
struct InstanceData {
  float model[16];
  float normal[9];
  float color[4];
  float emission[4];
};

// Uniform locations of one program (-1 where the program lacks one).
struct ProgramInfo {
  Program program;
  GLint model = -1, view = -1, proj = -1, normalMat = -1, cameraPos = -1;
  GLint color = -1, mainST = -1, detailST = -1, emission = -1;
  GLint cutoff = -1, edgeSoftness = -1, metallic = -1, glossiness = -1, glossMapScale = -1, bumpScale = -1;
  GLint normalMapOn = -1, detailOn = -1, metalMapOn = -1, emissionOn = -1, alphaTestOn = -1;
  GLint ambient = -1, dirOn = -1, dirToLight = -1, dirColor = -1;
  GLint pointOn = -1, pointPos = -1, pointColor = -1, pointRange = -1;
  GLint targetSize = -1;
  GLint layerST = -1, layerColor = -1, layerCutoff = -1, layerEdgeSoftness = -1;
  GLint layerMetallic = -1, layerGlossiness = -1;
};

// Texture units the lit programs sample.
enum TextureUnit : GLint { kUnitMain = 0, kUnitBump = 1, kUnitDetail = 2, kUnitMetalGloss = 3, kUnitLayer = 4 };

class ShaderLibrary {
 public:
  // Compiles every program; throws engine::Error with GL's log on failure.
  ShaderLibrary();
  const ProgramInfo& Get(ShaderKind k) const { return programs_[static_cast<int>(k)]; }

 private:
  ProgramInfo programs_[7];
};

}  // namespace engine::gl
