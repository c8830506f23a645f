// GlContext: an OpenGL 3.3 core context the renderer draws with. Two kinds:
// EglContext (headless, no display) and SdlGlContext (an SDL2 window).
// Main thread only; the context must be current while GL objects made in it
// are created or destroyed.
#pragma once

#include <string>

namespace engine {

class GlContext {
 public:
  virtual ~GlContext() = default;
  GlContext() = default;
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  virtual void MakeCurrent() = 0;
  // Shows the frame drawn into the default framebuffer (nothing headless).
  virtual void SwapBuffers() = 0;
  // 0 = no vertical sync, 1 = wait for every vertical blank. Ignored headless.
  virtual void SetSwapInterval(int interval) = 0;
  // False when there is no window: the renderer then draws "the screen" into
  // an off-screen target of Screen's size.
  virtual bool HasDefaultFramebuffer() const = 0;
  // Size of the default framebuffer in pixels (0 x 0 without one).
  virtual int DrawableWidth() const = 0;
  virtual int DrawableHeight() const = 0;
  // "llvmpipe (LLVM 15.0.6, 256 bits) / 4.5 (Core Profile) Mesa 22.3.6": what
  // GL reports, for the log.
  std::string Description() const;
};

}  // namespace engine
