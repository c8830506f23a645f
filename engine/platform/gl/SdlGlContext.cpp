/*
 * Creates and drives the OpenGL context of a window the caller owns, with WebGL 2 settings under
 * Emscripten and desktop 3.3 core settings elsewhere. SDL keeps the requested attributes as global
 * state and reads them when the window and the context are made, so they have to be set before
 * either exists. Failing to create the context or to make it current throws with SDL's error text,
 * while a refused swap interval passes silently.
 */
#include "engine/platform/gl/SdlGlContext.h"

#include <SDL.h>

#include <string>

#include "engine/core/Errors.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace engine {

void SdlGlContext::PrepareWindowAttributes() {
#ifdef __EMSCRIPTEN__
  // WebGL 2 (OpenGL ES 3.0). An opaque canvas: the page behind it never
  // shows through where the frame's alpha is below one.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

SdlGlContext::SdlGlContext(SDL_Window* window) : window_(window), context_(nullptr) {
  // A throw from here or below skips the destructor, so no half-made context is ever deleted.
  if (!window) throw ArgumentError("SdlGlContext needs a window");
  context_ = SDL_GL_CreateContext(window);
  if (!context_)
    throw Error(std::string("Cannot create an OpenGL 3.3 core context for the window: ") + SDL_GetError());
}

SdlGlContext::~SdlGlContext() {
  // Detaches only when this context is the current one; another context that is current on this
  // thread stays so.
  if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(context_);
}

void SdlGlContext::MakeCurrent() {
  if (SDL_GL_MakeCurrent(window_, context_) != 0)
    throw Error(std::string("Cannot make the window's OpenGL context current: ") + SDL_GetError());
}

void SdlGlContext::SwapBuffers() { SDL_GL_SwapWindow(window_); }

#ifdef __EMSCRIPTEN__
// The browser paces frames itself (requestAnimationFrame); SDL's swap
// interval would re-time the page's main loop.
void SdlGlContext::SetSwapInterval(int) {}

// The canvas's drawing buffer, which the page sizes (engine/platform/web/Page.h).
int SdlGlContext::DrawableWidth() const {
  int w = 0, h = 0;
  emscripten_get_canvas_element_size("#canvas", &w, &h);
  return w;
}

int SdlGlContext::DrawableHeight() const {
  int w = 0, h = 0;
  emscripten_get_canvas_element_size("#canvas", &w, &h);
  return h;
}
#else
void SdlGlContext::SetSwapInterval(int interval) {
  // SDL returns 0 on success. A refused -1 is tried again as 1, but a refused 0 or 1 is not
  // retried.
  if (SDL_GL_SetSwapInterval(interval) != 0 && interval < 0) SDL_GL_SetSwapInterval(1);
}

int SdlGlContext::DrawableWidth() const {
  int w = 0, h = 0;
  // Counts pixels, not window units: a high-DPI window 800 units wide at scale 2 reports 1600.
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int SdlGlContext::DrawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}
#endif

}  // namespace engine
