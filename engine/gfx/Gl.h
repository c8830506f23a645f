// The one way engine code includes OpenGL. Entry points come straight from
// libGL (GL_GLEXT_PROTOTYPES): the glvnd dispatcher routes them to whichever
// context is current, an EGL one or an SDL one, so no loader table is needed.
// Core 3.3 functions only, each with an OpenGL ES 3.0 form.
#pragma once

// The browser build draws with WebGL 2, which is OpenGL ES 3.0.
#if defined(__EMSCRIPTEN__) && !defined(SLIMETOY_GLES)
#define SLIMETOY_GLES 1
#endif

#ifdef SLIMETOY_GLES
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#endif
