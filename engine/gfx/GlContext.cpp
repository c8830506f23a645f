/*
 * Builds the log text from two GL strings, putting "?" for one that GL returns as null.
 */
#include "engine/gfx/GlContext.h"

#include "engine/gfx/Gl.h"

namespace engine {

std::string GlContext::Description() const {
  auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return str(GL_RENDERER) + " / " + str(GL_VERSION);
}

}  // namespace engine
