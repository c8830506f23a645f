// The one way engine code includes OpenGL. Entry points come straight from
// libGL (GL_GLEXT_PROTOTYPES): the glvnd dispatcher routes them to whichever
// context is current, an EGL one or an SDL one, so no loader table is needed.
// Core 3.3 functions only.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
