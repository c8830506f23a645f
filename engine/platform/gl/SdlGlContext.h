// SdlGlContext: the OpenGL 3.3 core context of an SDL2 window. Call
// SdlGlContext::PrepareWindowAttributes() before SDL_CreateWindow (with
// SDL_WINDOW_OPENGL); the window stays owned by the caller and must outlive
// this context. Construction makes it current; throws engine::Error with
// SDL's reason when the context cannot be made.
#pragma once

#include "engine/gfx/GlContext.h"

struct SDL_Window;

namespace engine {

class SdlGlContext : public GlContext {
 public:
  // Requests 3.3 core, double buffering, 8-bit RGBA and a 24-bit depth buffer.
  static void PrepareWindowAttributes();

  explicit SdlGlContext(SDL_Window* window);
  ~SdlGlContext() override;

  void MakeCurrent() override;
  void SwapBuffers() override;
  // Falls back to plain vsync when adaptive sync (-1) is refused.
  void SetSwapInterval(int interval) override;
  bool HasDefaultFramebuffer() const override { return true; }
  int DrawableWidth() const override;
  int DrawableHeight() const override;

  SDL_Window* Window() const { return window_; }

 private:
  SDL_Window* window_;
  void* context_;  // SDL_GLContext
};

}  // namespace engine
