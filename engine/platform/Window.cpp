#include "engine/platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "engine/gfx/Texture2D.h"

namespace engine {
namespace {

std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Starts SDL's video on a display server named in the environment. Left to
// itself SDL falls back to its invisible off-screen driver when the server
// does not answer, and the toy would run on with nothing to see.
void StartVideo() {
#ifdef __EMSCRIPTEN__
  // Keys only while the canvas has the focus: typing goes to the page's text
  // field (engine/platform/web/Page.h) while an input field wants text.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return;
  throw WindowError(std::string("Cannot start the page's canvas: ") + SDL_GetError());
#endif
  const std::string x11 = EnvValue("DISPLAY"), wayland = EnvValue("WAYLAND_DISPLAY");
  std::string drivers;
  if (!x11.empty()) drivers = "x11";
  if (!wayland.empty()) drivers += drivers.empty() ? "wayland" : ",wayland";
  // SDL_VIDEODRIVER in the environment outranks this hint: the user's choice stands.
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return;
  std::string why = SDL_GetError();
  if (EnvValue("SDL_VIDEODRIVER").empty()) {
    why.clear();
    if (!x11.empty()) why = "no X display answers at DISPLAY=" + x11;
    if (!wayland.empty()) why += (why.empty() ? "" : ", and ") + std::string("no Wayland compositor answers at WAYLAND_DISPLAY=") + wayland;
  }
  throw WindowError("Cannot open a window: " + why);
}

}  // namespace

bool Window::DisplayAvailable() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#endif
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

Window::Window(const std::string& title, const WindowPlacement& placement) {
  // Ctrl+C is the loop's business (QuitSignal), in a window as headless.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Touch screens give finger events; the mouse events SDL would make up from
  // them would press the same spot twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The desktop should not blank the screen while someone plays with the slime.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  StartVideo();
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw WindowError("Cannot open a window: SDL's \"" + driver + "\" video driver shows nothing");
  }
  SdlGlContext::PrepareWindowAttributes();

  WindowRect want{0, 0, placement.width, placement.height};
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (placement.x && placement.y) {
    want.x = *placement.x;
    want.y = *placement.y;
    want = ClampToDisplays(want, DisplayAreas(), kMinWidth, kMinHeight);
    x = want.x;
    y = want.y;
  }
#ifdef __EMSCRIPTEN__
  // The page sizes the canvas and its drawing buffer itself (pixel ratio capped).
  uint32_t flags = SDL_WINDOW_OPENGL;
#else
  uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  if (placement.maximized) flags |= SDL_WINDOW_MAXIMIZED;
  window_ = SDL_CreateWindow(title.c_str(), x, y, want.width, want.height, flags);
  if (!window_) {
    std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw WindowError("Cannot open a window: " + reason);
  }
  SDL_SetWindowMinimumSize(window_, kMinWidth, kMinHeight);
  if (placement.x && placement.y && !placement.maximized) KeepFrameOnDisplays(want);
  normal_ = want;
  NotePlacement();
  try {
    context_ = std::make_unique<SdlGlContext>(window_);
  } catch (const Error& e) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw WindowError(e.what());
  }
}

Window::~Window() {
  context_.reset();
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Window::RefreshRate() const {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

int Window::Width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int Window::Height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return h;
}

std::string Window::DriverName() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

std::vector<WindowRect> Window::DisplayAreas() const {
  std::vector<WindowRect> areas;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) continue;
    areas.push_back({r.x, r.y, r.w, r.h});
  }
  return areas;
}

void Window::KeepFrameOnDisplays(const WindowRect& frame) {
  // The frame's size is known only once the window shows: title bar and
  // border must fit on the display too.
  SDL_PumpEvents();
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 || top + left + bottom + right == 0) return;
  const WindowRect outer{frame.x, frame.y, frame.width + left + right, frame.height + top + bottom};
  const WindowRect fit = ClampToDisplays(outer, DisplayAreas(), kMinWidth + left + right, kMinHeight + top + bottom);
  if (fit == outer) return;
  SDL_SetWindowSize(window_, fit.width - left - right, fit.height - top - bottom);
  SDL_SetWindowPosition(window_, fit.x + left, fit.y + top);  // moves the picture, not the frame
}

void Window::SetFullscreen(bool on) {
  if (on == IsFullscreen()) return;
  NotePlacement();
  if (!on && framelessFullscreen_) {
    framelessFullscreen_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, normal_.width, normal_.height);
    SDL_SetWindowPosition(window_, normal_.x, normal_.y);
    return;
  }
  // Full screen is the window manager's business: with none (a bare X
  // server) the request is not carried out, SDL takes the window for the
  // display's size while it stays as it was, and the picture shows cropped.
  // There is no frame then either (a managed X window has one), so cover the
  // display with the window itself.
  int top = 0, left = 0, bottom = 0, right = 0;
  const bool managed =
      SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0;
  if (on && !managed && DriverName() == "x11") {
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) == 0) {
      framelessFullscreen_ = true;
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
      return;
    }
  }
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::IsFullscreen() const {
  return framelessFullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool Window::IsMaximized() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0; }

void Window::SetIcon(const Texture2D* picture) {
  if (!picture) {
    SDL_SetWindowIcon(window_, nullptr);
    return;
  }
  const int w = picture->Width(), h = picture->Height();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  // Textures keep their bottom row first; surfaces their top row.
  const auto& pixels = picture->GetPixels32();
  for (int row = 0; row < h; ++row) {
    auto* dst = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(row) * static_cast<size_t>(surface->pitch);
    const size_t src = static_cast<size_t>(h - 1 - row) * static_cast<size_t>(w);
    for (int col = 0; col < w; ++col) {
      const auto& p = pixels[src + static_cast<size_t>(col)];
      dst[4 * col + 0] = p.r;
      dst[4 * col + 1] = p.g;
      dst[4 * col + 2] = p.b;
      dst[4 * col + 3] = p.a;
    }
  }
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

void Window::NotePlacement() {
  const uint32_t flags = SDL_GetWindowFlags(window_);
  if (framelessFullscreen_ || (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) return;
  SDL_GetWindowPosition(window_, &normal_.x, &normal_.y);
  SDL_GetWindowSize(window_, &normal_.width, &normal_.height);
  // SDL reports where the picture is, but a new window is placed by its frame
  // (title bar and border): keep the frame's corner, or the window would
  // creep down and right by the title bar's height at every start.
  int top = 0, left = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
    normal_.x -= left;
    normal_.y -= top;
  }
}

WindowPlacement Window::PlacementToRemember() const {
  WindowPlacement p;
  p.width = normal_.width;
  p.height = normal_.height;
  p.x = normal_.x;
  p.y = normal_.y;
  p.maximized = IsMaximized() && !IsFullscreen();
  return p;
}

}  // namespace engine
