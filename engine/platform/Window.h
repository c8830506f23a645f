// Window: the SDL2 desktop window with its OpenGL 3.3 core context. Opening
// starts SDL's video (and event) subsystem; closing stops it again.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Errors.h"
#include "engine/platform/gl/SdlGlContext.h"

struct SDL_Window;

namespace engine {

// No window could be opened (no display, no GL for it): the caller may run
// headless instead.
class WindowError : public Error {
 public:
  using Error::Error;
};

class Window {
 public:
  // Whether a display server is named in the environment (DISPLAY or
  // WAYLAND_DISPLAY); without one SDL cannot open a window.
  static bool DisplayAvailable();

  // A resizable window of width x height pixels, centred, with the title.
  // Throws WindowError with SDL's reason when it cannot be opened.
  Window(const std::string& title, int width, int height);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SdlGlContext& Context() { return *context_; }
  SDL_Window* Handle() const { return window_; }
  // Window size in SDL's window coordinates (mouse positions use these).
  int Width() const;
  int Height() const;
  // What SDL's video driver is ("x11", "wayland", ...).
  std::string DriverName() const;

 private:
  SDL_Window* window_ = nullptr;
  std::unique_ptr<SdlGlContext> context_;
};

}  // namespace engine
