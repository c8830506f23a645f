/*
 * Builds an OpenGL context that needs no window, falling back step by step according to what EGL
 * offers. The constructor opens a display, looks for a configuration, creates the context, adds a
 * tiny pbuffer only if the display cannot bind a context without a surface, and makes the result
 * current. Contexts share the process-wide display through a user count, which the destructor and
 * the constructor's failure path both lower. Failing EGL steps go through one helper that throws
 * with EGL's error code.
 */
#include "engine/platform/gl/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// EGL displays are shared per process: terminate only when the last context goes.
int gDisplayUsers = 0;

// Call this straight after the failing EGL call: eglGetError reports on the latest call in this
// thread, so another one in between would replace the code.
[[noreturn]] void Fail(const std::string& step) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
  throw Error("Cannot create a headless OpenGL 3.3 context through EGL: " + step + " failed (EGL error " +
              code + "). Mesa's EGL and llvmpipe driver are needed (Debian: libegl-mesa0, libgl1-mesa-dri; "
              "scripts/deps.sh installs them).");
}

// Matches whole names in a space-separated list, since strstr alone would also accept a name that
// is just the start of a longer one. A null list has no extensions.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

EGLDisplay OpenDisplay(bool& surfaceless) {
  // Asking without a display yields the client extensions, or null where EGL does not support that
  // query; HasExtension takes null as an empty list.
  const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay && HasExtension(clientExt, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) {
      surfaceless = true;
      return d;
    }
  }
  // Also reached when the surfaceless platform is present but does not initialize. The flag later
  // decides whether a missing configuration is fatal.
  surfaceless = false;
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (d == EGL_NO_DISPLAY) Fail("opening an EGL display");
  if (!eglInitialize(d, nullptr, nullptr)) Fail("eglInitialize");
  return d;
}

}  // namespace

EglContext::EglContext() {
  bool surfaceless = false;
  EGLDisplay display = OpenDisplay(surfaceless);
  display_ = display;
  // Counted after OpenDisplay has succeeded and before the try block, so the decrement in the
  // catch block always has its matching increment.
  ++gDisplayUsers;
  try {
    if (!eglBindAPI(EGL_OPENGL_API)) Fail("eglBindAPI(OpenGL)");
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
      if (!surfaceless) Fail("finding an OpenGL pbuffer configuration");
      config = nullptr;  // surfaceless Mesa also takes a context without a config
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    EGLContext ctx = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (ctx == EGL_NO_CONTEXT) Fail("creating an OpenGL 3.3 core context");
    context_ = ctx;
    const char* displayExt = eglQueryString(display, EGL_EXTENSIONS);
    // The display's extension decides this, not the surfaceless flag, so a context on the default
    // display may also do without a pbuffer.
    if (!HasExtension(displayExt, "EGL_KHR_surfaceless_context")) {
      const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
      EGLSurface s = eglCreatePbufferSurface(display, config, pbufferAttribs);
      if (s == EGL_NO_SURFACE) Fail("creating a pbuffer surface");
      surface_ = s;
    }
    MakeCurrent();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the cleanup is done here. Members
    // still null show which steps were not reached.
    if (context_) eglDestroyContext(display, static_cast<EGLContext>(context_));
    if (surface_) eglDestroySurface(display, static_cast<EGLSurface>(surface_));
    if (--gDisplayUsers == 0) eglTerminate(display);
    throw;
  }
}

EglContext::~EglContext() {
  EGLDisplay display = static_cast<EGLDisplay>(display_);
  // Unbinds only if this context is the current one, leaving another context's binding alone. EGL
  // puts off destroying a context while it is current.
  if (eglGetCurrentContext() == static_cast<EGLContext>(context_))
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, static_cast<EGLContext>(context_));
  if (surface_) eglDestroySurface(display, static_cast<EGLSurface>(surface_));
  if (--gDisplayUsers == 0) eglTerminate(display);
}

void EglContext::MakeCurrent() {
  // The same surface serves for drawing and reading; without a pbuffer both are EGL_NO_SURFACE.
  EGLSurface s = surface_ ? static_cast<EGLSurface>(surface_) : EGL_NO_SURFACE;
  if (!eglMakeCurrent(static_cast<EGLDisplay>(display_), s, s, static_cast<EGLContext>(context_)))
    Fail("eglMakeCurrent");
}

}  // namespace engine
