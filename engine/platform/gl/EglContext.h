// EglContext: a headless OpenGL 3.3 core context through EGL, without any
// display or window (Mesa's surfaceless platform, else a 1 x 1 pbuffer on the
// default display). Construction makes it current. Throws engine::Error with
// the failing step and what to install when no such context can be made.
#pragma once

#include "engine/gfx/GlContext.h"

namespace engine {

class EglContext : public GlContext {
 public:
  EglContext();
  ~EglContext() override;

  void MakeCurrent() override;
  void SwapBuffers() override {}
  void SetSwapInterval(int) override {}
  bool HasDefaultFramebuffer() const override { return false; }
  int DrawableWidth() const override { return 0; }
  int DrawableHeight() const override { return 0; }

 private:
  void* display_ = nullptr;  // EGLDisplay
  void* context_ = nullptr;  // EGLContext
  void* surface_ = nullptr;  // EGLSurface, only on the pbuffer path
};

}  // namespace engine
