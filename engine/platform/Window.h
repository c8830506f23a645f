// Window: the SDL2 desktop window with its OpenGL 3.3 core context. Opening
// starts SDL's video (and event) subsystem; closing stops it again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/platform/WindowGeometry.h"
#include "engine/platform/gl/SdlGlContext.h"

struct SDL_Window;

namespace engine {

class Texture2D;

// No window could be opened (no display, no GL for it): the caller may run
// headless instead.
class WindowError : public Error {
 public:
  using Error::Error;
};

class Window {
 public:
  static constexpr int kMinWidth = 90;  // smallest window the user can make
  static constexpr int kMinHeight = 160;

  // Whether a display server is named in the environment (DISPLAY or
  // WAYLAND_DISPLAY); without one SDL cannot open a window.
  static bool DisplayAvailable();

  // A resizable window of placement.width x placement.height pixels with the
  // title: at placement.x, y when given (clamped to the displays there are,
  // see ClampToDisplays), else centred; maximized when asked. Only a real
  // display server will do (X11 or Wayland, as named in the environment;
  // SDL_VIDEODRIVER, when set, chooses instead), never an invisible
  // off-screen one. Throws WindowError saying why when it cannot be opened.
  Window(const std::string& title, const WindowPlacement& placement);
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
  // Frames per second of the display the window is on (60 when it does not say).
  int RefreshRate() const;

  // The usable areas of the displays (without panels and docks), primary first.
  std::vector<WindowRect> DisplayAreas() const;

  // Desktop full screen (the display's size and mode, no mode change) on or
  // off; with no window manager to do it, the window is made to cover the display.
  void SetFullscreen(bool on);
  bool IsFullscreen() const;
  bool IsMaximized() const;
  // The window's picture in task bars and switchers (RGBA; null: none).
  // Keep it small (64 pixels): X11 quietly drops an icon of 256 pixels.
  void SetIcon(const Texture2D* picture);

  // Call on the window's events: remembers the placement while the window is
  // neither full screen, maximized nor minimized.
  void NotePlacement();
  // The placement to restore next time: the last normal position and size,
  // and whether the window is maximized now (full screen counts as normal,
  // at the size it had before).
  WindowPlacement PlacementToRemember() const;

 private:
  void KeepFrameOnDisplays(const WindowRect& frame);

  SDL_Window* window_ = nullptr;
  std::unique_ptr<SdlGlContext> context_;
  WindowRect normal_;
  bool framelessFullscreen_ = false;  // full screen made by hand (no window manager)
};

}  // namespace engine
